// Putting a verified new executable in place of the running one.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace veltrine::updater {

// Writes `contents` to a new file next to `target`, flushes it to disk with
// the target's permissions, and renames it over `target` in one step: the
// path holds either the old file or the whole new one, never a part. On
// failure the temporary file is removed and `target` is untouched.
std::expected<void, std::string> replace_executable(const std::filesystem::path& target,
                                                    std::string_view contents);

// The running program's own file.
std::expected<std::filesystem::path, std::string> running_executable();

} // namespace veltrine::updater
