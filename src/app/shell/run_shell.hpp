// The entry point each platform backend provides.
#pragma once

#include <veltrine/shell/shell.hpp>

namespace veltrine::shell {

std::expected<int, std::string> run_shell(ShellParts parts,
                                          const app::AppConfiguration& configuration,
                                          const PageAssets& assets,
                                          std::vector<std::string> arguments);

} // namespace veltrine::shell
