#include "kept_reports.hpp"

namespace veltrine::commands {

void KeptReports::keep(const std::string& path, SharedReport report, std::size_t estimated_bytes) {
    const std::lock_guard guard(lock_);
    if (const auto found = by_path_.find(path); found != by_path_.end()) {
        forget(found->second);
    }
    if (estimated_bytes > budget_) {
        return;
    }
    while (bytes_ + estimated_bytes > budget_ && !order_.empty()) {
        forget(std::prev(order_.end()));
    }
    order_.push_front({path, std::move(report), estimated_bytes});
    by_path_.emplace(path, order_.begin());
    bytes_ += estimated_bytes;
}

SharedReport KeptReports::find(const std::string& path) {
    const std::lock_guard guard(lock_);
    const auto found = by_path_.find(path);
    if (found == by_path_.end()) {
        return nullptr;
    }
    order_.splice(order_.begin(), order_, found->second);
    return found->second->report;
}

std::size_t KeptReports::kept_bytes() {
    const std::lock_guard guard(lock_);
    return bytes_;
}

void KeptReports::forget(Order::iterator kept) {
    bytes_ -= kept->bytes;
    by_path_.erase(kept->path);
    order_.erase(kept);
}

} // namespace veltrine::commands
