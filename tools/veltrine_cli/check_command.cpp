/*
 * Runs the check command: the arguments become CheckOptions, the profile is loaded, and check_one
 * is run over the expanded paths to inspect each file, render it if the rules need it, and turn
 * the result into text and a status. The runner's callbacks refer to the profiles, the engine and
 * the format by reference, so these must outlive the run. The summary then becomes the exit code,
 * with unreadable input or failed output ranking above a failed check.
 */
#include "check_command.hpp"

#include "command_options.hpp"
#include "exit_status.hpp"
#include "file_run.hpp"
#include "input_paths.hpp"

#include <veltrine/inspector/inspect_pdf_file.hpp>
#include <veltrine/preflight/check_output.hpp>
#include <veltrine/preflight/check_report.hpp>
#include <veltrine/preflight/profile.hpp>
#include <veltrine/separations/check_facts.hpp>
#include <veltrine/separations/separations_document.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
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
    bool render = true; // --no-render leaves out the rules that need one
    FileOptions files;
};

// Takes --no-render (before "--") out of the arguments, for the shared reader.
std::vector<char*> without_no_render(std::span<char*> arguments, bool& render) {
    std::vector<char*> kept;
    bool options_ended = false;
    for (char* argument : arguments) {
        const std::string_view text(argument);
        if (!options_ended && text == "--no-render") {
            render = false;
            continue;
        }
        // The "--" itself is kept, and nothing after it is taken out. From a.pdf --no-render --
        // --no-render, render becomes false and a.pdf -- --no-render is left for the reader.
        options_ended = options_ended || text == "--";
        kept.push_back(argument);
    }
    return kept;
}

void write_out(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

std::expected<CheckOptions, std::string> parse_options(std::span<char*> arguments) {
    CheckOptions options;
    // Each callback writes into options by reference and returns an error text, or nothing when it
    // takes the value. A profile name is taken as it is here; run_check finds out whether it
    // loads.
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
    std::vector<char*> rest = without_no_render(arguments, options.render);
    auto files = read_file_options(rest, own_options);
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
    // The closing reset keeps the colour from running into the text that follows.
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
        // Padding comes before painting, so the escape codes do not count towards the width: a
        // five-letter label gets three spaces, and messages line up with or without colour.
        label.resize(8, ' ');
        text += "  " + painted(label, colour, colour_on) + finding.message + " [" + finding.rule +
                "]\n";
    }
    return text;
}

// The total-ink figures of every page; when the file cannot be opened for
// rendering, each of its `pages` is listed as failed with the reason.
preflight::RenderedFacts render_facts(const std::string& path, std::size_t pages,
                                      const preflight::Profile& profile,
                                      separations::SeparationsEngine& engine) {
    auto document = separations::open_separations_document(path, FinalLink::follow);
    if (!document) {
        preflight::RenderedFacts facts;
        // Page numbers start at 1 and each page repeats the same reason: with three pages,
        // failures lists 1, 2 and 3.
        for (std::size_t page = 1; page <= pages; ++page) {
            facts.failures.push_back({static_cast<inspector::PageNumber>(page), document.error()});
        }
        return facts;
    }
    return separations::render_for_check(engine, *document, profile);
}

FileOutput check_one(const std::string& path, const preflight::Profile& profile, Format format,
                     bool colour_on, separations::SeparationsEngine* engine) {
    auto report = inspector::inspect_pdf_file(path);
    if (!report) {
        return {.out = {}, .error = std::move(report.error()), .status = FileStatus::unreadable};
    }
    std::optional<preflight::RenderedFacts> rendered;
    // The engine is null under --no-render; otherwise the profile decides, so a file is not
    // rendered for rules that make no use of it.
    if (engine != nullptr && preflight::needs_render(profile)) {
        rendered = render_facts(path, report->pages.size(), profile, *engine);
    }
    // A null pointer stands for no render at all; a render that failed to open the file passes
    // facts listing the failures instead.
    const auto result = preflight::check_report(*report, profile, rendered ? &*rendered : nullptr);
    FileOutput output;
    // A warning still counts as done; only an error verdict flags the file.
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
    // Loaded before any output is written, so a bad profile ends the run with nothing on stdout.
    const auto profile = preflight::load_profile(options->profile);
    if (!profile) {
        std::fprintf(stderr, "veltrine-cli check: %s\n", profile.error().c_str());
        return usage_error;
    }
    // The format is tested first, so these escape codes stay out of JSON and JUnit output even at
    // a terminal.
    const bool colour_on = options->format == Format::text && use_colour();
    const Format format = options->format;
    if (format == Format::junit) {
        // Opens the JUnit report; the run adds a part per file and junit_end closes it afterwards.
        write_out(preflight::junit_begin(*profile));
    }
    // Each worker checks against its own copy of the profile; one engine
    // serves them all, so renders queue one per processor.
    const std::vector<preflight::Profile> profiles(options->files.jobs, *profile);
    // A check renders each page once and keeps only its figures: no plates
    // are kept for later.
    separations::EngineOptions engine_options;
    engine_options.cache_budget_bytes = 0;
    separations::SeparationsEngine engine(engine_options);
    // The engine exists either way; the null pointer is what turns rendering off in check_one.
    separations::SeparationsEngine* renderer = options->render ? &engine : nullptr;
    const auto summary = run_over_files(
        expand_input_paths(options->files.paths), options->files.jobs,
        [&](unsigned worker, const std::string& path) {
            // The worker number indexes profiles, which has one entry per job, so it must stay
            // below jobs.
            return check_one(path, profiles[worker], format, colour_on, renderer);
        },
        [&](const std::string& path, const std::string& error) {
            // An unreadable file gets its own part in the JUnit report; for the other formats this
            // callback adds no text.
            return format == Format::junit ? preflight::junit_unreadable_file(path, error)
                                           : std::string();
        });
    if (summary.output_failed) {
        return check_unreadable;
    }
    if (format == Format::junit) {
        write_out(preflight::junit_end());
    }
    // Flushing forces out what is still buffered, so that a full disk, say, shows in the exit
    // code. This test comes before flagged: one unreadable file beside one flagged file gives
    // check_unreadable.
    if (std::fflush(stdout) != 0 || summary.unreadable) {
        return check_unreadable;
    }
    return summary.flagged ? check_failed : check_passed;
}

} // namespace veltrine::cli
