// veltrine-cli inspect: each PDF's report as one line of compact JSON.
#pragma once

#include <span>

namespace veltrine::cli {

// Exit statuses of `inspect`, as `--help` documents them.
inline constexpr int inspect_done = 0;       // every file was inspected
inline constexpr int inspect_unreadable = 1; // some file could not be read or inspected
inline constexpr int inspect_usage = 2;      // bad options or no file named

// Runs `inspect` with the arguments after the command name.
int run_inspect(std::span<char*> arguments);

} // namespace veltrine::cli
