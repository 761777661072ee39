/*
 * Turns PDF files into one JSON line per page, with the plates saved as images on request. The
 * options are read first and the print profile is loaded next, so a mistake in either ends the run
 * before a PDF is opened. After that a single engine, the ink settings and the options are shared
 * by reference with the workers, which take a file each. Within a file the engine may report pages
 * from several threads, so results are gathered under a lock and joined in the order of the page
 * selection afterwards.
 */
#include "separations_command.hpp"

#include "command_options.hpp"
#include "exit_status.hpp"
#include "file_run.hpp"
#include "input_paths.hpp"
#include "page_selection.hpp"
#include "usage_text.hpp"

#include <veltrine/preflight/profile.hpp>
#include <veltrine/separations/check_facts.hpp>
#include <veltrine/separations/plate_images.hpp>
#include <veltrine/separations/separations_engine.hpp>
#include <veltrine/separations/separations_json.hpp>
#include <veltrine/support/path_names.hpp>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace veltrine::cli {

namespace {

// What the command line sets, with the values that hold when an option is absent. An empty plates
// means no images are written. The profile stays text here, a name or a file, until load_profile
// resolves it.
struct SeparationsOptions {
    unsigned dpi = separations::default_dpi;
    PageSelection pages;
    std::optional<std::filesystem::path> plates;
    std::string profile = "sheetfed-offset";
};

// Returns the complaint to show, or nothing once dpi is set; a refused value leaves dpi as it was.
// from_chars skips no spaces and takes no sign, and the end check refuses leftovers: "150x" parses
// as 150 but stops before the x.
std::optional<std::string> take_dpi(const std::string& value, unsigned& dpi) {
    unsigned parsed = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
        parsed < separations::min_dpi || parsed > separations::max_dpi) {
        return "--dpi takes a whole number from " + std::to_string(separations::min_dpi) + " to " +
               std::to_string(separations::max_dpi) + ", not \"" + value + "\".";
    }
    dpi = parsed;
    return std::nullopt;
}

// The error_code overload keeps a path that cannot be examined from throwing: it counts as no
// folder, like a missing one. The folder is never created here.
std::optional<std::string> take_plates_folder(const std::string& value,
                                              std::optional<std::filesystem::path>& plates) {
    std::error_code error;
    if (!std::filesystem::is_directory(value, error)) {
        return "--plates needs an existing folder, and \"" + value + "\" is none.";
    }
    plates = value;
    return std::nullopt;
}

// The file name without its folder and its ".pdf".
std::string plate_stem(const std::string& path) {
    // "in/job.PDF" gives "job" and "job.v2.pdf" gives "job.v2": just the last four characters go,
    // and a name that is_pdf_file_name refuses is kept whole.
    std::string name = std::filesystem::path(path).filename().string();
    if (is_pdf_file_name(name)) {
        name.resize(name.size() - 4);
    }
    return name;
}

// Holds references only, so the options, settings and engine in run_separations must outlive the
// whole run over the files.
struct FileJob {
    const SeparationsOptions& options;
    const separations::InkSettings& settings;
    separations::SeparationsEngine& engine;
};

// Handles one file on a worker thread and returns its text and error instead of printing them,
// which leaves the order of output to run_over_files.
FileOutput separate_one(const FileJob& job, const std::string& path) {
    FileOutput output;
    auto document = separations::open_separations_document(path, FinalLink::follow);
    if (!document) {
        return {.out = {}, .error = std::move(document.error()), .status = FileStatus::unreadable};
    }
    // Resolved against this document's own page count, so an open range such as 10- ends at a
    // different page in each file.
    const std::vector<std::size_t> pages = job.options.pages.pages(document->pages.size());
    // Each page's line or the sentence saying why it has none, written as the
    // engine hands the pages over (from several threads, a page each).
    std::map<std::size_t, std::expected<std::string, std::string>> lines;
    std::mutex lines_mutex;
    job.engine.pages(
        *document, pages, job.options.dpi, job.settings,
        [&](std::size_t page, std::expected<separations::PageSeparations, std::string> result) {
            // Starts as a failure and is replaced by one of three outcomes: the engine's error, an
            // error from writing the plates, or the JSON line. Without a plates folder the write
            // step counts as a success. A page whose images could not be written gets no JSON line
            // either.
            std::expected<std::string, std::string> line = std::unexpected(std::string());
            if (!result) {
                line = std::unexpected(std::move(result.error()));
            } else if (auto written = job.options.plates
                                          ? separations::write_plate_images(*job.options.plates,
                                                                            plate_stem(path), page,
                                                                            *result->plates)
                                          : std::expected<void, std::string>();
                       !written) {
                line = std::unexpected(std::move(written.error()));
            } else {
                line = separations::separations_to_json(path, *result) + "\n";
            }
            // Taken only after the images and the JSON are done, so pages don't wait for each
            // other's slow work. Inserting changes the map's shared structure, so even different
            // pages need the lock.
            const std::lock_guard lock(lines_mutex);
            lines.insert_or_assign(page, std::move(line));
        });
    // Reads the map without the lock, which relies on the engine having reported every requested
    // page before pages() returned. If page 2 of 1, 2, 3 fails, the output holds pages 1 and 3 and
    // the error is page 2's.
    for (const std::size_t page : pages) {
        const auto& line = lines.at(page);
        if (line) {
            output.out += *line;
        } else if (output.error.empty()) {
            // The other pages still go out; the first failure names the file.
            output.error = line.error();
            output.status = FileStatus::unreadable;
        }
    }
    return output;
}

} // namespace

int run_separations(std::span<char*> arguments) {
    SeparationsOptions options;
    // Each handler returns nothing to accept its value or a sentence to refuse it. They write into
    // options by reference, so options is complete only once read_file_options has returned.
    const std::vector<ValueOption> own = {
        {"--dpi", [&](const std::string& value) { return take_dpi(value, options.dpi); }},
        {"--pages",
         [&](const std::string& value) -> std::optional<std::string> {
             auto pages = PageSelection::parse(value);
             if (!pages) {
                 return pages.error();
             }
             options.pages = *pages;
             return std::nullopt;
         }},
        {"--plates",
         [&](const std::string& value) { return take_plates_folder(value, options.plates); }},
        {"--profile",
         [&](const std::string& value) -> std::optional<std::string> {
             options.profile = value;
             return std::nullopt;
         }},
    };
    const auto files = read_file_options(arguments, own);
    if (!files) {
        std::fprintf(stderr, "veltrine-cli separations: %s\n", files.error().c_str());
        return usage_error;
    }
    if (files->paths.empty()) {
        std::fputs(usage_lines.data(), stderr);
        return usage_error;
    }
    const auto profile = preflight::load_profile(options.profile);
    if (!profile) {
        std::fprintf(stderr, "veltrine-cli separations: %s\n", profile.error().c_str());
        return usage_error;
    }
    const separations::InkSettings settings = separations::ink_settings(*profile);
    // One engine for all files: renders queue one per processor whatever -j says.
    // Plates are written or summed up as each page arrives; none are kept.
    separations::EngineOptions engine_options;
    engine_options.cache_budget_bytes = 0;
    separations::SeparationsEngine engine(engine_options);
    const FileJob job{options, settings, engine};
    const auto summary = run_over_files(
        expand_input_paths(files->paths), files->jobs,
        [&](unsigned, const std::string& path) { return separate_one(job, path); },
        [](const std::string&, const std::string&) { return std::string(); });
    // One failed page is enough for the failure status, since separate_one then marks its whole
    // file unreadable.
    return summary.unreadable || summary.output_failed ? separations_unreadable : separations_done;
}

} // namespace veltrine::cli
