// Inspecting a granted PDF and keeping its report, and finding a kept report
// again without reading the file.
#pragma once

#include "kept_reports.hpp"

#include <veltrine/commands/reply.hpp>

#include <expected>
#include <optional>
#include <string>

namespace veltrine::commands {

// Inspects the file at a canonical granted path, keeps the report and
// answers it as the contract's JSON.
Reply inspect_and_keep(KeptReports& reports, const std::string& canonical_path);

// Keeps a report made elsewhere (a renamed copy's, just written) under its
// canonical path, with the file's identity as it is now.
void keep_report(KeptReports& reports, const std::string& canonical_path,
                 inspector::DocumentInspection report, std::size_t json_bytes);

// A report as kept_or_inspected found it.
struct FoundReport {
    SharedReport report;
    // The file as it was when the report was made; nothing when that could
    // not be told.
    std::optional<separations::FileIdentity> identity;
    // No report was kept any more and the file was inspected again: it may
    // have changed since the report the page holds was made.
    bool read_again = false;
    // The new report's JSON, made to measure it for keeping; empty for a
    // kept report.
    std::string read_again_json;
};

// The kept report of the file, or the file inspected again when none is kept
// any more; the error is the inspection's.
std::expected<FoundReport, std::string> kept_or_inspected(KeptReports& reports,
                                                          const std::string& canonical_path);

} // namespace veltrine::commands
