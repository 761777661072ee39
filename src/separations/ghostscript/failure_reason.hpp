// One sentence saying why a render gave no plates.
#pragma once

#include "process/child_process.hpp"

#include <veltrine/separations/render_limits.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrine::separations {

// The sentence a user reads when Ghostscript is not on the PATH.
std::string ghostscript_missing_text();

// Why a render that ended as `outcome` gave no plates; `output_problem` is
// the reader's complaint about the image, if any.
std::string render_failure_text(std::size_t page, const ChildOutcome& outcome,
                                const RenderLimits& limits, std::string_view output_problem);

// The first error Ghostscript printed, trimmed to one readable line; empty
// when it printed none.
std::string ghostscript_error_line(std::string_view standard_error);

} // namespace veltrine::separations
