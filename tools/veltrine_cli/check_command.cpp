#include "check_command.hpp"

#include "command_options.hpp"
#include "exit_status.hpp"
#include "file_run.hpp"
#include "input_paths.hpp"

#include <veltrine/inspector/inspect_pdf_file.hpp>
#include <veltrine/preflight/check_output.hpp>
#include <veltrine/preflight/check_report.hpp>
#include <veltrine/preflight/profile.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace veltrine::cli {

namespace {

enum class Format { text, json, junit };

struct CheckOptions {
    std::string profile = "sheetfed-offset";
    Format format = Format::text;
    FileOptions files;
};

void write_out(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

std::expected<CheckOptions, std::string> parse_options(std::span<char*> arguments) {
    CheckOptions options;
    const std::array<ValueOption, 2> own_options{{
        {"--profile",
         [&options](const std::string& value) -> std::optional<std::string> {
             options.profile = value;
             return std::nullopt;
         }},
        {"--format",
         [&options](const std::string& value) -> std::optional<std::string> {
             constexpr std::array<std::pair<std::string_view, Format>, 3> formats{
                 {{"text", Format::text}, {"json", Format::json}, {"junit", Format::junit}}};
             for (const auto& [name, format] : formats) {
                 if (value == name) {
                     options.format = format;
                     return std::nullopt;
                 }
             }
             return "The format \"" + value + "\" is not one of text, json or junit.";
         }},
    }};
    auto files = read_file_options(arguments, own_options);
    if (!files) {
        return std::unexpected(std::move(files.error()));
    }
    if (files->paths.empty()) {
        return std::unexpected(std::string("Name at least one PDF file or folder to check."));
    }
    options.files = std::move(*files);
    return options;
}

// Colour only for a person at a terminal who has not asked for none.
bool use_colour() {
    return ::isatty(STDOUT_FILENO) == 1 && std::getenv("NO_COLOR") == nullptr;
}

std::string painted(std::string_view text, std::string_view colour, bool colour_on) {
    if (!colour_on) {
        return std::string(text);
    }
    return "\033[" + std::string(colour) + "m" + std::string(text) + "\033[0m";
}

std::string_view verdict_colour(preflight::Verdict verdict) {
    switch (verdict) {
    case preflight::Verdict::pass:
        return "32";
    case preflight::Verdict::warning:
        return "33";
    case preflight::Verdict::error:
        return "31";
    }
    return "0";
}

std::string text_result(const std::string& file, const preflight::CheckResult& result,
                        bool colour_on) {
    std::string text = file + ": " +
                       painted(preflight::verdict_name(result.verdict),
                               verdict_colour(result.verdict), colour_on) +
                       "\n";
    for (const auto& finding : result.findings) {
        const auto severity = preflight::severity_name(finding.severity);
        const std::string_view colour = finding.severity == preflight::Severity::error     ? "31"
                                        : finding.severity == preflight::Severity::warning ? "33"
                                                                                           : "36";
        std::string label(severity);
        label.resize(8, ' ');
        text += "  " + painted(label, colour, colour_on) + finding.message + " [" + finding.rule +
                "]\n";
    }
    return text;
}

FileOutput check_one(const std::string& path, const preflight::Profile& profile, Format format,
                     bool colour_on) {
    auto report = inspector::inspect_pdf_file(path);
    if (!report) {
        return {.out = {}, .error = std::move(report.error()), .status = FileStatus::unreadable};
    }
    const auto result = preflight::check_report(*report, profile);
    FileOutput output;
    output.status =
        result.verdict == preflight::Verdict::error ? FileStatus::flagged : FileStatus::done;
    switch (format) {
    case Format::text:
        output.out = text_result(path, result, colour_on);
        break;
    case Format::json:
        output.out = preflight::check_result_json(path, profile, result) + "\n";
        break;
    case Format::junit:
        output.out = preflight::junit_file(path, profile, result);
        break;
    }
    return output;
}

} // namespace

int run_check(std::span<char*> arguments) {
    const auto options = parse_options(arguments);
    if (!options) {
        std::fprintf(stderr, "veltrine-cli check: %s\n", options.error().c_str());
        return usage_error;
    }
    const auto profile = preflight::load_profile(options->profile);
    if (!profile) {
        std::fprintf(stderr, "veltrine-cli check: %s\n", profile.error().c_str());
        return usage_error;
    }
    const bool colour_on = options->format == Format::text && use_colour();
    const Format format = options->format;
    if (format == Format::junit) {
        write_out(preflight::junit_begin(*profile));
    }
    // Each worker checks against its own copy of the profile.
    const std::vector<preflight::Profile> profiles(options->files.jobs, *profile);
    const auto summary = run_over_files(
        expand_input_paths(options->files.paths), options->files.jobs,
        [&](unsigned worker, const std::string& path) {
            return check_one(path, profiles[worker], format, colour_on);
        },
        [&](const std::string& path, const std::string& error) {
            return format == Format::junit ? preflight::junit_unreadable_file(path, error)
                                           : std::string();
        });
    if (summary.output_failed) {
        return check_unreadable;
    }
    if (format == Format::junit) {
        write_out(preflight::junit_end());
    }
    if (std::fflush(stdout) != 0 || summary.unreadable) {
        return check_unreadable;
    }
    return summary.flagged ? check_failed : check_passed;
}

} // namespace veltrine::cli
