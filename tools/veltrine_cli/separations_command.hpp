// `veltrine-cli separations`: each page's plates, ink coverage and total ink
// as one JSON line per page.
#pragma once

#include <span>

namespace veltrine::cli {

int run_separations(std::span<char*> arguments);

} // namespace veltrine::cli
