/*
 * Joins the parallel runner to the terminal: workers turn inputs into outputs, and the calling
 * thread writes those in order and keeps the progress line. The summary and the progress line are
 * touched only on the calling thread, so they need no lock.
 */
#include "file_run.hpp"

#include "progress_line.hpp"

#include <cstdio>
#include <unistd.h>

namespace veltrine::cli {

RunSummary run_over_files(const std::vector<InputPath>& inputs, unsigned jobs, const PathWork& work,
                          const UnreadableText& unreadable_text) {
    RunSummary summary;
    ProgressLine progress(inputs.size());
    const bool out_on_terminal = ::isatty(STDOUT_FILENO) == 1;
    const FileWork each = [&](unsigned worker, std::size_t index) -> FileOutput {
        const InputPath& input = inputs[index];
        // A folder that could not be walked skips the work but keeps its place, so its error comes
        // out in order.
        if (!input.error.empty()) {
            return {.out = {}, .error = input.error, .status = FileStatus::unreadable};
        }
        return work(worker, input.path);
    };
    const FileDelivery deliver = [&](std::size_t index, FileOutput& output) {
        const std::string& path = inputs[index].path;
        const bool unreadable = output.status == FileStatus::unreadable;
        // The progress line has to go before other text reaches the same terminal. With standard
        // output redirected, a readable file leaves it standing.
        if (unreadable || out_on_terminal) {
            progress.clear();
        }
        if (unreadable) {
            summary.unreadable = true;
            std::fprintf(stderr, "%s: %s\n", path.c_str(), output.error.c_str());
            // What a file gave before it failed (a command's earlier pages) stays.
            output.out += unreadable_text(path, output.error);
        }
        summary.flagged = summary.flagged || output.status == FileStatus::flagged;
        std::fwrite(output.out.data(), 1, output.out.size(), stdout);
        // A pipeline reading the lines sees each file as soon as it is its turn.
        if (std::fflush(stdout) != 0) {
            summary.output_failed = true;
            return false;
        }
        progress.count(unreadable);
        progress.redraw_if_due();
        return true;
    };
    run_in_order(inputs.size(), jobs, each, deliver, [&] { progress.redraw_if_due(); });
    return summary;
}

} // namespace veltrine::cli
