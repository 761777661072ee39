// veltrine-cli inspect: each PDF's report as one line of compact JSON.
#pragma once

#include <span>

namespace veltrine::cli {

// Runs `inspect` with the arguments after the command name; answers its exit
// status (exit_status.hpp).
int run_inspect(std::span<char*> arguments);

} // namespace veltrine::cli
