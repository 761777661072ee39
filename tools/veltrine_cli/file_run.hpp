// What `inspect` and `check` share: every named file worked on in parallel,
// its output written in the order named, as soon as it is its turn, with a
// progress line on a terminal.
#pragma once

#include "input_paths.hpp"
#include "ordered_runner.hpp"

#include <functional>
#include <string>
#include <vector>

namespace veltrine::cli {

struct RunSummary {
    bool flagged = false;       // some file's report counted against it
    bool unreadable = false;    // some file (or named folder) could not be read
    bool output_failed = false; // standard output could not be written; the run stopped
};

// Works out one file's output from its path, on worker `worker`.
using PathWork = std::function<FileOutput(unsigned worker, const std::string& path)>;
// Standard output's text for a file that could not be read (often none).
using UnreadableText =
    std::function<std::string(const std::string& path, const std::string& error)>;

// Each unreadable file (or unwalkable folder) is named on standard error,
// "PATH: error", in its place among the others.
RunSummary run_over_files(const std::vector<InputPath>& inputs, unsigned jobs, const PathWork& work,
                          const UnreadableText& unreadable_text);

} // namespace veltrine::cli
