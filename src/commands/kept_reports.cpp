/*
 * Keeps inspected reports in memory within a byte budget and drops the least recently used first.
 * order_ lists the entries, latest use first, by_path_ points into that list, and bytes_ is the
 * sum of the entries' bytes, so the three have to change together. Figures and coverage tables
 * belong to an entry and are reached only with the very report it holds. holding_locked,
 * refit_locked and forget rely on their caller holding lock_.
 */
#include "kept_reports.hpp"

#include <algorithm>

namespace veltrine::commands {

void KeptReports::keep(const std::string& path, SharedReport report, std::size_t estimated_bytes,
                       std::optional<separations::FileIdentity> identity) {
    const std::lock_guard guard(lock_);
    // The old entry goes even if the new report then proves too large to keep, so an outdated
    // report is not found afterwards; its figures go with it.
    if (const auto found = by_path_.find(path); found != by_path_.end()) {
        forget(found->second);
    }
    if (estimated_bytes > budget_) {
        return;
    }
    // With a budget of 100, entries of 40 and 50 and a new one of 30, 120 is too much; if the 50
    // is the older, dropping it leaves 70.
    while (bytes_ + estimated_bytes > budget_ && !order_.empty()) {
        forget(std::prev(order_.end()));
    }
    order_.push_front({path, std::move(report), estimated_bytes, identity, {}, {}});
    by_path_.emplace(path, order_.begin());
    bytes_ += estimated_bytes;
}

SharedReport KeptReports::find(const std::string& path) {
    auto kept = find_kept(path);
    return kept ? std::move(kept->report) : nullptr;
}

std::optional<KeptReport> KeptReports::find_kept(const std::string& path) {
    const std::lock_guard guard(lock_);
    const auto found = by_path_.find(path);
    if (found == by_path_.end()) {
        return std::nullopt;
    }
    // Splicing relinks the entry without moving it in memory, so the iterators in by_path_ stay
    // valid.
    order_.splice(order_.begin(), order_, found->second);
    return KeptReport{found->second->report, found->second->identity};
}

std::shared_ptr<const preflight::RenderedFacts>
KeptReports::find_figures(const std::string& path, const SharedReport& report, unsigned dpi,
                          const separations::InkSettings& settings) {
    const std::lock_guard guard(lock_);
    const auto kept = holding_locked(path, report);
    if (kept == order_.end()) {
        return nullptr;
    }
    // The entry counts as used even when none of its figures serve.
    order_.splice(order_.begin(), order_, kept);
    const auto& figures = kept->figures;
    const auto found = std::find_if(figures.begin(), figures.end(), [&](const InkFigures& each) {
        return each.serves(dpi, settings);
    });
    return found == figures.end() ? nullptr : found->facts;
}

void KeptReports::keep_figures(const std::string& path, const SharedReport& report,
                               std::vector<InkFigures> figures) {
    const std::lock_guard guard(lock_);
    const auto kept = holding_locked(path, report);
    if (kept == order_.end()) {
        return; // let go, or replaced by a newer report, while they were worked out
    }
    for (auto& added : figures) {
        const auto same =
            std::find_if(kept->figures.begin(), kept->figures.end(), [&](const InkFigures& each) {
                return each.serves(added.dpi, added.settings);
            });
        if (same != kept->figures.end()) {
            // Worked out again rather than stored, so kept figures must not be changed in place or
            // the totals drift.
            const std::size_t old_bytes = estimated_bytes(*same);
            kept->bytes -= old_bytes;
            bytes_ -= old_bytes;
            kept->figures.erase(same);
        }
        const std::size_t bytes = estimated_bytes(added);
        // The entry alone must fit the budget: with 100 and an entry at 70, figures of 40 are left
        // out while later ones of 20 still go in. bytes_ may pass the budget until refit_locked
        // runs.
        if (kept->bytes + bytes > budget_) {
            continue;
        }
        kept->bytes += bytes;
        bytes_ += bytes;
        kept->figures.push_back(std::move(added));
    }
    refit_locked(kept);
}

std::shared_ptr<const preflight::CoverageTable>
KeptReports::find_coverage(const std::string& path, const SharedReport& report, unsigned dpi) {
    const std::lock_guard guard(lock_);
    const auto kept = holding_locked(path, report);
    if (kept == order_.end()) {
        return nullptr;
    }
    order_.splice(order_.begin(), order_, kept);
    const auto& tables = kept->coverage;
    // Tables are told apart by dpi alone; ink settings play no part here, unlike for figures.
    const auto found = std::find_if(tables.begin(), tables.end(),
                                    [&](const auto& each) { return each->dpi == dpi; });
    return found == tables.end() ? nullptr : *found;
}

void KeptReports::keep_coverage(const std::string& path, const SharedReport& report,
                                std::shared_ptr<const preflight::CoverageTable> table) {
    const std::lock_guard guard(lock_);
    const auto kept = holding_locked(path, report);
    if (kept == order_.end() || !table) {
        return;
    }
    auto& tables = kept->coverage;
    const auto same = std::find_if(tables.begin(), tables.end(),
                                   [&](const auto& each) { return each->dpi == table->dpi; });
    if (same != tables.end()) {
        const std::size_t old_bytes = estimated_bytes(**same);
        kept->bytes -= old_bytes;
        bytes_ -= old_bytes;
        tables.erase(same);
    }
    const std::size_t bytes = estimated_bytes(*table);
    if (kept->bytes + bytes > budget_) {
        return;
    }
    kept->bytes += bytes;
    bytes_ += bytes;
    tables.push_back(std::move(table));
    refit_locked(kept);
}

void KeptReports::refit_locked(Order::iterator kept) {
    // The entry itself fits the budget, and as the most recently used it is
    // the last to go.
    order_.splice(order_.begin(), order_, kept);
    while (bytes_ > budget_ && order_.size() > 1) {
        forget(std::prev(order_.end()));
    }
}

void KeptReports::forget_figures(const std::string& path, const SharedReport& report) {
    const std::lock_guard guard(lock_);
    const auto kept = holding_locked(path, report);
    if (kept == order_.end()) {
        return;
    }
    // Takes off what was added for figures and tables, so the entry's bytes return to the report's
    // own estimate; its place in the order stays.
    for (const auto& figures : kept->figures) {
        const std::size_t bytes = estimated_bytes(figures);
        kept->bytes -= bytes;
        bytes_ -= bytes;
    }
    kept->figures.clear();
    for (const auto& table : kept->coverage) {
        const std::size_t bytes = estimated_bytes(*table);
        kept->bytes -= bytes;
        bytes_ -= bytes;
    }
    kept->coverage.clear();
}

std::size_t KeptReports::kept_bytes() {
    const std::lock_guard guard(lock_);
    return bytes_;
}

// Compares the report by pointer, not content, so figures from an earlier reading cannot join a
// newer report of the same path. The caller's shared_ptr keeps its report alive, so the address
// cannot have been reused. Answers order_.end() when nothing matches.
KeptReports::Order::iterator KeptReports::holding_locked(const std::string& path,
                                                         const SharedReport& report) {
    const auto found = by_path_.find(path);
    if (found == by_path_.end() || found->second->report != report) {
        return order_.end();
    }
    return found->second;
}

void KeptReports::forget(Order::iterator kept) {
    bytes_ -= kept->bytes;
    // The key is read from the entry, so the entry has to be erased last.
    by_path_.erase(kept->path);
    order_.erase(kept);
}

} // namespace veltrine::commands
