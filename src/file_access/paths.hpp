// Path helpers over the POSIX calls, keeping errno and the raw bytes.
#pragma once

#include <veltrine/support/path_names.hpp>

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace veltrine::file_access::detail {

using veltrine::canonical_path;
using veltrine::is_pdf_file_name;

// stat (following links), or nothing when it fails.
std::optional<struct stat> stat_path(const std::string& path);

// lstat (the entry itself), or the errno of the failure.
std::expected<struct stat, int> lstat_path(const std::string& path);

// folder + "/" + name, without doubling the slash after the root.
std::string join_path(std::string_view folder, std::string_view name);

} // namespace veltrine::file_access::detail
