/*
 * Reads the options, expands the paths and lets run_over_files call inspect_one for each PDF on
 * its workers. Usage errors end the command before any file is opened. Afterwards the run's
 * summary alone decides the exit status.
 */
#include "inspect_command.hpp"

#include "command_options.hpp"
#include "exit_status.hpp"
#include "file_run.hpp"
#include "input_paths.hpp"
#include "usage_text.hpp"

#include <veltrine/inspector/inspect_pdf_file.hpp>
#include <veltrine/inspector/report_json.hpp>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace veltrine::cli {

namespace {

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
    const auto options = read_file_options(arguments, {});
    if (!options) {
        std::fprintf(stderr, "veltrine-cli inspect: %s\n", options.error().c_str());
        return usage_error;
    }
    // This tests the paths as named: a folder in which the walk finds no PDF passes, and the run
    // then ends as inspect_done.
    if (options->paths.empty()) {
        std::fputs(usage_lines.data(), stderr);
        return usage_error;
    }
    const auto summary = run_over_files(
        expand_input_paths(options->paths), options->jobs,
        [](unsigned, const std::string& path) { return inspect_one(path); },
        [](const std::string&, const std::string&) { return std::string(); });
    return summary.unreadable || summary.output_failed ? inspect_unreadable : inspect_done;
}

} // namespace veltrine::cli
