// The one way the core replaces a whole file: readers see either the old
// contents or the new, never a part, even after a crash.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace veltrine {

// Writes `contents` to a temporary file beside `target`, flushes it to disk
// and renames it over `target`, then flushes the folder so that the rename
// lasts too. The file keeps the permission bits of the one it replaces, or
// gets `new_file_mode` when there was none. On failure `target` is untouched
// and the temporary file is gone; the error is the system's text.
std::expected<void, std::string> replace_file(const std::filesystem::path& target,
                                              std::string_view contents, mode_t new_file_mode);

} // namespace veltrine
