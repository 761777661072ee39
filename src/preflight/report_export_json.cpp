#include <veltrine/inspector/report_json.hpp>
#include <veltrine/preflight/check_output.hpp>
#include <veltrine/preflight/coverage_table.hpp>
#include <veltrine/preflight/report_export.hpp>

#include <nlohmann/json.hpp>

namespace veltrine::preflight {

namespace {

std::string json_text(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace

// The check and the report are written by their own writers and joined as
// text, so that each keeps the one form the other programs read.
std::string exported_report_json(const ExportedReport& exported) {
    const nlohmann::ordered_json profile{{"name", exported.profile.name},
                                         {"title", exported.profile.title}};
    const auto& coverage = exported.coverage;
    const std::string coverage_json =
        coverage ? coverage_table_json(*coverage, exported.file) : std::string("null");
    const std::string coverage_error = coverage ? std::string("null") : json_text(coverage.error());
    return R"({"veltrine_version":)" + json_text(exported.version) + R"(,"exported":)" +
           json_text(exported.date) + R"(,"profile":)" + json_text(profile) + R"(,"check":)" +
           check_result_json(exported.file, exported.profile, exported.check) +
           R"(,"ink_coverage":)" + coverage_json + R"(,"ink_coverage_error":)" + coverage_error +
           R"(,"report":)" + inspector::report_to_json(exported.report) + "}";
}

} // namespace veltrine::preflight
