// Finds a program the way a shell would, without running one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrine::separations {

// The first executable regular file called `name` in the folders of `path`
// (a PATH value: folders separated by colons, an empty entry meaning the
// current folder).
std::optional<std::string> find_program(std::string_view name, std::string_view path);

// find_program over this process's PATH (or the system default when unset).
std::optional<std::string> find_program_on_path(std::string_view name);

} // namespace veltrine::separations
