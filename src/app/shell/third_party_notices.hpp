// Where the list of third-party code and its licences is: the copyright file
// installed beside the program, or in a build that is not installed, the
// one the build wrote.
#pragma once

#include <filesystem>
#include <optional>

namespace veltrine::shell {

// The first of `installed` (relative to the program's folder) and `built`
// that exists; nothing when neither does.
std::optional<std::filesystem::path>
find_third_party_notices(const std::filesystem::path& program,
                         const std::filesystem::path& installed,
                         const std::filesystem::path& built);

// The same for the running program and the places this build knows.
std::optional<std::filesystem::path> third_party_notices();

} // namespace veltrine::shell
