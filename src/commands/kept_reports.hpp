// The reports of the PDFs the core inspected, kept so that checking them
// against a profile needs no second reading of the file. Bounded by an
// estimate of their size; the least recently used go first.
#pragma once

#include <veltrine/inspector/report.hpp>

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace veltrine::commands {

// A report in memory takes about as many bytes as its JSON text (strings as
// text, numbers as doubles beside a few pointers per record), so the JSON
// size stands for it.
//
// 256 MiB: a 1,000-page report with its colour regions and paths runs to a
// few megabytes, a typical single PDF's to tens of kilobytes, so a folder of
// thousands of PDFs stays kept as a whole, while the most the table can
// grant (10,000 PDFs per folder, any number of folders) cannot take the
// desktop's memory; beyond it a report is read again from its file.
inline constexpr std::size_t kept_reports_budget = 256 * std::size_t{1024} * 1024;

using SharedReport = std::shared_ptr<const inspector::DocumentInspection>;

// Safe to use from many threads at once.
class KeptReports {
public:
    explicit KeptReports(std::size_t budget_bytes = kept_reports_budget) : budget_(budget_bytes) {}

    // Keeps the report of the file at a canonical path, in place of any kept
    // before, as the most recently used. A report larger than the whole
    // budget is not kept.
    void keep(const std::string& path, SharedReport report, std::size_t estimated_bytes);

    // The kept report of the file, now the most recently used; nothing when
    // none is kept.
    SharedReport find(const std::string& path);

    // The bytes the kept reports are estimated to take.
    std::size_t kept_bytes();

private:
    struct Kept {
        std::string path;
        SharedReport report;
        std::size_t bytes;
    };
    using Order = std::list<Kept>; // the most recently used first

    void forget(Order::iterator kept);

    std::mutex lock_;
    std::size_t budget_;
    std::size_t bytes_ = 0;
    Order order_;
    std::unordered_map<std::string, Order::iterator> by_path_;
};

} // namespace veltrine::commands
