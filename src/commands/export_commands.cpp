#include "check_rendering.hpp"
#include "command_handlers.hpp"
#include "kept_inspection.hpp"

#include <veltrine/preflight/check_report.hpp>
#include <veltrine/preflight/report_export.hpp>
#include <veltrine/support/new_file.hpp>
#include <veltrine/support/utf8.hpp>

#include <array>
#include <ctime>
#include <optional>

namespace veltrine::commands {

namespace {

struct ReportFormat {
    std::string_view name;
    FileFilter filter;
    file_access::OutputKind output;
};

std::optional<ReportFormat> report_format(std::string_view name) {
    if (name == "html") {
        return ReportFormat{
            "html",
            {"HTML pages", {"html"}},
            {"html", "Save the report as an HTML page, with a name ending in .html."}};
    }
    if (name == "json") {
        return ReportFormat{
            "json",
            {"JSON files", {"json"}},
            {"json", "Save the report as a JSON file, with a name ending in .json."}};
    }
    return std::nullopt;
}

std::expected<ReportFormat, std::string> format_argument(const CommandArguments& arguments,
                                                         std::string_view command) {
    const auto name = arguments.text("format");
    if (!name) {
        return std::unexpected(name.error());
    }
    if (auto format = report_format(*name)) {
        return *std::move(format);
    }
    return std::unexpected("Command " + std::string(command) +
                           " needs the argument format as html or json.");
}

// Now, as ISO 8601 in UTC: 2026-05-04T09:30:00Z.
std::string utc_now() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    std::array<char, 32> text{};
    const std::size_t length =
        std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return {text.data(), length};
}

} // namespace

Reply choose_report_destination_command(CommandContext& context,
                                        const CommandArguments& arguments) {
    const auto path = arguments.text("path");
    const auto format = path ? format_argument(arguments, "choose_report_destination")
                             : std::unexpected(path.error());
    if (!format) {
        return Reply::error(format.error());
    }
    const auto source = context.access.require_file(*path);
    if (!source) {
        return Reply::error(source.error());
    }
    const auto [folder, proposed_name] =
        save_dialog_start(*source, "-report." + std::string(format->name));
    return choose_destination(context, format->filter, folder, proposed_name, format->output);
}

Reply export_report_command(CommandContext& context, const CommandArguments& arguments) {
    const auto path = arguments.text("path");
    const auto id = path ? arguments.text("profile") : std::unexpected(path.error());
    const auto format =
        id ? format_argument(arguments, "export_report") : std::unexpected(id.error());
    const auto destination =
        format ? arguments.text("destination") : std::unexpected(format.error());
    if (!destination) {
        return Reply::error(destination.error());
    }
    const auto source = context.access.require_file(*path);
    if (!source) {
        return Reply::error(source.error());
    }
    const auto profile = context.profiles.find(*id);
    if (!profile) {
        return Reply::error(profile.error());
    }
    // Checks the output path and uses up its grant, whatever comes of the
    // export itself.
    const auto output = context.access.take_destination(*destination, format->output);
    if (!output) {
        return Reply::error(output.error());
    }
    const auto report = kept_or_inspected(context.reports, *source);
    if (!report) {
        return Reply::error(report.error());
    }
    const auto& inspection = *report->report;
    // The check's figures and the coverage table come from one render of
    // the file, or from those kept with its report.
    const auto rendered = renders_for_export(context, *source, *report, *profile);
    const auto result = preflight::check_report(inspection, *profile, rendered.facts.get());
    const auto coverage =
        rendered.coverage
            ? std::expected<preflight::CoverageTable, std::string>(**rendered.coverage)
            : std::unexpected(rendered.coverage.error());
    const preflight::ExportedReport exported{
        *path, inspection, *profile, result, VELTRINE_VERSION, utc_now(), coverage};
    const std::string content = format->name == "html" ? preflight::exported_report_html(exported)
                                                       : preflight::exported_report_json(exported);
    if (auto written = write_new_file(*output, content); !written) {
        return Reply::error("The report could not be saved: " + written.error() + ".");
    }
    std::string answer = R"({"path":)" + json_text(utf8_lossy(*output));
    if (report->read_again) {
        // The page's report may be of the file as it was: it is told of the
        // one written, as a check that read the file again tells it.
        answer += R"(,"report":)" + report->read_again_json;
    }
    return Reply::json(answer + "}");
}

} // namespace veltrine::commands
