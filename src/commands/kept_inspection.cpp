#include "kept_inspection.hpp"

#include "file_identity.hpp"

#include <veltrine/inspector/inspect_pdf_file.hpp>
#include <veltrine/inspector/report_json.hpp>

namespace veltrine::commands {
namespace {

// The identity of the file, or nothing when it cannot be told (the
// inspection then says why it cannot read the file).
std::optional<separations::FileIdentity> identity_now(const std::string& canonical_path) {
    auto identity = file_identity(canonical_path);
    return identity ? std::optional(*identity) : std::nullopt;
}

// Reads the file, keeps its report and answers it with its JSON, which also
// measures it for keeping: once per reading, the file's cost anyway. The
// file's identity is taken first: a file that changes while it is read is
// then told apart from the report later.
std::expected<FoundReport, std::string> inspect_now(KeptReports& reports,
                                                    const std::string& canonical_path) {
    const auto identity = identity_now(canonical_path);
    auto report = inspector::inspect_pdf_file(canonical_path, FinalLink::refuse);
    if (!report) {
        return std::unexpected(report.error());
    }
    std::string json = inspector::report_to_json(*report);
    auto shared = std::make_shared<const inspector::DocumentInspection>(std::move(*report));
    reports.keep(canonical_path, shared, json.size(), identity);
    return FoundReport{std::move(shared), identity, true, std::move(json)};
}

} // namespace

// The path is the granted file's bytes, whatever text the page knows it by.
Reply inspect_and_keep(KeptReports& reports, const std::string& canonical_path) {
    auto found = inspect_now(reports, canonical_path);
    return found ? Reply::json(std::move(found->read_again_json)) : Reply::error(found.error());
}

void keep_report(KeptReports& reports, const std::string& canonical_path,
                 inspector::DocumentInspection report, std::size_t json_bytes) {
    reports.keep(canonical_path,
                 std::make_shared<const inspector::DocumentInspection>(std::move(report)),
                 json_bytes, identity_now(canonical_path));
}

std::expected<FoundReport, std::string> kept_or_inspected(KeptReports& reports,
                                                          const std::string& canonical_path) {
    if (auto kept = reports.find_kept(canonical_path)) {
        return FoundReport{std::move(kept->report), kept->identity, false, {}};
    }
    return inspect_now(reports, canonical_path);
}

} // namespace veltrine::commands
