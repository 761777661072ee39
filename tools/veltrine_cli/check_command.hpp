// veltrine-cli check: print verdicts for PDFs against a print profile.
#pragma once

#include <span>

namespace veltrine::cli {

// Runs `check` with the arguments after the command name; answers its exit
// status (exit_status.hpp).
int run_check(std::span<char*> arguments);

} // namespace veltrine::cli
