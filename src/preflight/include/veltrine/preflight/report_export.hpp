// A report exported with its check, for people (a self-contained HTML page
// that prints well) and for programs (JSON).
#pragma once

#include <veltrine/inspector/report.hpp>
#include <veltrine/preflight/coverage_table.hpp>
#include <veltrine/preflight/finding.hpp>
#include <veltrine/preflight/profile.hpp>

#include <expected>
#include <string>
#include <string_view>

namespace veltrine::preflight {

struct ExportedReport {
    const std::string& file; // the PDF as the user named it
    const inspector::DocumentInspection& report;
    const Profile& profile;
    const CheckResult& check;
    std::string_view version; // Veltrine's
    std::string date;         // of the export, ISO 8601 in UTC
    // The ink coverage table, or the sentence saying why there is none.
    const std::expected<CoverageTable, std::string>& coverage;
};

// {"veltrine_version", "exported", "profile": {"name", "title"}, "check" (as
// check_result_json writes it), "ink_coverage" (as coverage_table_json writes
// it, or null), "ink_coverage_error" (why there is no table, or null),
// "report" (as report_to_json writes it)}.
std::string exported_report_json(const ExportedReport& exported);

// One HTML page with its styles inline, no scripts and nothing loaded from
// elsewhere: the verdict, the file's facts, the findings by severity with
// their pages, the ink coverage table (or why there is none), the profile,
// the date and the version. Every text from the PDF is escaped.
std::string exported_report_html(const ExportedReport& exported);

} // namespace veltrine::preflight
