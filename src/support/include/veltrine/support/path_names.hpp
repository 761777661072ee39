// What a path names: its canonical form, and whether a file name is a PDF's.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace veltrine {

// The canonical form of a path (realpath), or the errno of the failure. A
// path holding a NUL byte names no file (EINVAL).
std::expected<std::string, int> canonical_path(const std::string& path);

// True for a file name whose extension after its last dot is `extension`
// (lower case) in any letter case, the dot not being the first character.
bool has_file_extension(std::string_view name, std::string_view extension);

// has_file_extension(name, "pdf").
bool is_pdf_file_name(std::string_view name);

} // namespace veltrine
