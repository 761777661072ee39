// Runs a program as a child in its own process group, under resource limits
// and a wall-clock deadline, handing its standard output to a reader as it
// arrives.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace veltrine::separations {

struct ChildLimits {
    rlim_t address_space_bytes = RLIM_INFINITY;
    rlim_t cpu_seconds = RLIM_INFINITY;
    rlim_t file_size_bytes = RLIM_INFINITY; // the largest file it may write
    std::chrono::milliseconds wall_time{0}; // 0: no deadline
    // The longest it may go without writing to its standard output, counted
    // again after each piece has been read; 0: no bound.
    std::chrono::milliseconds quiet_time{0};
};

struct ChildOutcome {
    enum class End {
        exited,            // ran to its end; `exit_code` holds its status
        signalled,         // ended by `signal_number`
        timed_out,         // still running at the deadline; its group was killed
        stopped_by_reader, // the reader refused its output; its group was killed
    };
    End end = End::exited;
    int exit_code = 0;
    int signal_number = 0;
    std::string standard_error; // its first bytes, kept for the failure reason
};

// Decides on each piece of standard output as it arrives; false stops the
// child at once.
using OutputReader = std::function<bool(std::span<const char>)>;

// Starts `program` (an absolute path; no shell, no search) with `arguments`
// (argument 0 first) and the environment of this process. The descriptors in
// `inherited` become the child's 3, 4, … in order, so it can name them as
// /dev/fd/3 and so on; no other descriptor of this process reaches it.
// Standard input is /dev/null. The error is a text for the user when the
// program could not be started.
std::expected<ChildOutcome, std::string> run_child(const std::string& program,
                                                   const std::vector<std::string>& arguments,
                                                   std::span<const int> inherited,
                                                   const ChildLimits& limits,
                                                   const OutputReader& read_output);

} // namespace veltrine::separations
