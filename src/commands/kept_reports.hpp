// The reports of the PDFs the core inspected, kept so that checking them
// against a profile needs no second reading of the file, and with each the
// total-ink figures and coverage tables worked out from its pages' renders,
// so that a check against another profile, an export or the coverage table
// renders nothing again. Bounded by an estimate of their size; the least
// recently used go first, their figures with them.
#pragma once

#include "ink_figures.hpp"

#include <veltrine/inspector/report.hpp>
#include <veltrine/separations/separations_document.hpp>

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace veltrine::commands {

// A report in memory takes about as many bytes as its JSON text (strings as
// text, numbers as doubles beside a few pointers per record), so the JSON
// size stands for it.
//
// 256 MiB: a 1,000-page report with its colour regions and paths runs to a
// few megabytes, a typical single PDF's to tens of kilobytes, so a folder of
// thousands of PDFs stays kept as a whole, while the most the table can
// grant (10,000 PDFs per folder, any number of folders) cannot take the
// desktop's memory; beyond it a report is read again from its file. Total-ink
// figures take a few dozen bytes per page and count towards the same budget.
inline constexpr std::size_t kept_reports_budget = 256 * std::size_t{1024} * 1024;

using SharedReport = std::shared_ptr<const inspector::DocumentInspection>;

struct KeptReport {
    SharedReport report;
    // The file as it was when the report was made; nothing when that could
    // not be told.
    std::optional<separations::FileIdentity> identity;
};

// Safe to use from many threads at once.
class KeptReports {
public:
    explicit KeptReports(std::size_t budget_bytes = kept_reports_budget) : budget_(budget_bytes) {}

    // Keeps the report of the file at a canonical path, in place of any kept
    // before (and its figures), as the most recently used. A report larger
    // than the whole budget is not kept.
    void keep(const std::string& path, SharedReport report, std::size_t estimated_bytes,
              std::optional<separations::FileIdentity> identity = std::nullopt);

    // The kept report of the file, now the most recently used; nothing when
    // none is kept.
    SharedReport find(const std::string& path);
    std::optional<KeptReport> find_kept(const std::string& path);

    // The figures kept with `report`, while it is the report kept for the
    // path, for a check at `dpi` with `settings`; null when there are none.
    std::shared_ptr<const preflight::RenderedFacts>
    find_figures(const std::string& path, const SharedReport& report, unsigned dpi,
                 const separations::InkSettings& settings);

    // Keeps figures with `report` while it is the report kept for the path,
    // each in place of any for the same resolution and settings; older
    // reports go to make room. Figures that would not fit beside their
    // report in the whole budget are not kept.
    void keep_figures(const std::string& path, const SharedReport& report,
                      std::vector<InkFigures> figures);

    // The coverage table kept with `report`, while it is the report kept for
    // the path, rendered at `dpi`; null when there is none.
    std::shared_ptr<const preflight::CoverageTable>
    find_coverage(const std::string& path, const SharedReport& report, unsigned dpi);

    // Keeps a coverage table with `report` while it is the report kept for
    // the path, in place of any at the same resolution, as keep_figures
    // keeps figures.
    void keep_coverage(const std::string& path, const SharedReport& report,
                       std::shared_ptr<const preflight::CoverageTable> table);

    // Lets go the figures and tables kept with `report` (its file changed
    // since).
    void forget_figures(const std::string& path, const SharedReport& report);

    // The bytes the kept reports and their figures are estimated to take.
    std::size_t kept_bytes();

private:
    struct Kept {
        std::string path;
        SharedReport report;
        std::size_t bytes; // the report's and its figures'
        std::optional<separations::FileIdentity> identity;
        std::vector<InkFigures> figures;
        std::vector<std::shared_ptr<const preflight::CoverageTable>> coverage;
    };
    using Order = std::list<Kept>; // the most recently used first

    // The entry of the path while it holds `report`, else the end.
    Order::iterator holding_locked(const std::string& path, const SharedReport& report);
    void forget(Order::iterator kept);
    // Makes the entry the most recently used, after its figures grew, and
    // lets the least recently used others go until all fit the budget.
    void refit_locked(Order::iterator kept);

    std::mutex lock_;
    std::size_t budget_;
    std::size_t bytes_ = 0;
    Order order_;
    std::unordered_map<std::string, Order::iterator> by_path_;
};

} // namespace veltrine::commands
