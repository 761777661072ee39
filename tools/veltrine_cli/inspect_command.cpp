#include "inspect_command.hpp"

#include "exit_status.hpp"
#include "file_run.hpp"
#include "input_paths.hpp"
#include "jobs_option.hpp"
#include "usage_text.hpp"

#include <veltrine/inspector/inspect_pdf_file.hpp>
#include <veltrine/inspector/report_json.hpp>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace veltrine::cli {

namespace {

struct InspectOptions {
    unsigned jobs = default_jobs();
    std::vector<std::string> paths;
};

// Options, or the sentence that says what is wrong with them (empty when
// the usage lines say it best).
std::expected<InspectOptions, std::string> parse_options(std::span<char*> arguments) {
    InspectOptions options;
    bool only_paths = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        if (!only_paths && argument == "--") {
            only_paths = true;
            continue;
        }
        if (!only_paths) {
            if (auto jobs = take_jobs_option(arguments, index)) {
                if (!*jobs) {
                    return std::unexpected(jobs->error());
                }
                options.jobs = **jobs;
                continue;
            }
            if (argument.starts_with("--")) {
                return std::unexpected("The option " + std::string(argument) + " is not known.");
            }
        }
        options.paths.emplace_back(argument);
    }
    if (options.paths.empty()) {
        return std::unexpected(std::string());
    }
    return options;
}

FileOutput inspect_one(const std::string& path) {
    auto report = inspector::inspect_pdf_file(path);
    if (!report) {
        return {.out = {}, .error = std::move(report.error()), .status = FileStatus::unreadable};
    }
    std::string line = inspector::report_to_json(*report);
    line.push_back('\n');
    return {.out = std::move(line), .error = {}, .status = FileStatus::done};
}

} // namespace

int run_inspect(std::span<char*> arguments) {
    const auto options = parse_options(arguments);
    if (!options) {
        if (options.error().empty()) {
            std::fputs(usage_lines.data(), stderr);
        } else {
            std::fprintf(stderr, "veltrine-cli inspect: %s\n", options.error().c_str());
        }
        return usage_error;
    }
    const auto summary = run_over_files(
        expand_input_paths(options->paths), options->jobs,
        [](unsigned, const std::string& path) { return inspect_one(path); },
        [](const std::string&, const std::string&) { return std::string(); });
    return summary.unreadable || summary.output_failed ? inspect_unreadable : inspect_done;
}

} // namespace veltrine::cli
