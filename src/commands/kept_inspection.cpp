#include "kept_inspection.hpp"

#include <veltrine/inspector/inspect_pdf_file.hpp>
#include <veltrine/inspector/report_json.hpp>

namespace veltrine::commands {

// The path is the granted file's bytes, whatever text the page knows it by.
Reply inspect_and_keep(KeptReports& reports, const std::string& canonical_path) {
    auto report = inspector::inspect_pdf_file(canonical_path, FinalLink::refuse);
    if (!report) {
        return Reply::error(report.error());
    }
    std::string json = inspector::report_to_json(*report);
    keep_report(reports, canonical_path, std::move(*report), json.size());
    return Reply::json(std::move(json));
}

void keep_report(KeptReports& reports, const std::string& canonical_path,
                 inspector::DocumentInspection report, std::size_t json_bytes) {
    reports.keep(canonical_path,
                 std::make_shared<const inspector::DocumentInspection>(std::move(report)),
                 json_bytes);
}

std::expected<FoundReport, std::string> kept_or_inspected(KeptReports& reports,
                                                          const std::string& canonical_path) {
    if (auto kept = reports.find(canonical_path)) {
        return FoundReport{std::move(kept), false, {}};
    }
    auto report = inspector::inspect_pdf_file(canonical_path, FinalLink::refuse);
    if (!report) {
        return std::unexpected(report.error());
    }
    // Measured as it is kept by inspect_and_keep: once per reading, the
    // file's cost anyway.
    std::string json = inspector::report_to_json(*report);
    auto shared = std::make_shared<const inspector::DocumentInspection>(std::move(*report));
    reports.keep(canonical_path, shared, json.size());
    return FoundReport{std::move(shared), true, std::move(json)};
}

} // namespace veltrine::commands
