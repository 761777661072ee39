// Whether a package manager looks after the program: then it brings the
// updates, and the program must not replace itself behind its back.
#pragma once

#include <filesystem>
#include <string_view>

namespace veltrine::updater {

// What the updater answers instead of installing a release over a program
// that a package manager looks after.
inline constexpr std::string_view package_manager_updates =
    "Veltrine was installed by your package manager. Updates come through it.";

// True when the program at `executable` came with a package that left
// `marker` (a path relative to the program's folder) behind, or when this
// user cannot write the program's folder, so that no new program could be
// put there anyway. False for an empty path: the program is not known.
bool installed_by_package_manager(const std::filesystem::path& executable,
                                  const std::filesystem::path& marker);

} // namespace veltrine::updater
