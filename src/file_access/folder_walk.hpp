// Finding the PDF files below a folder.
#pragma once

#include <veltrine/file_access/file_access.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veltrine::file_access::detail {

// Folders deeper than this below the chosen one are refused, not skipped.
inline constexpr std::size_t max_folder_depth = 32;

// The regular files with a PDF name below a canonical folder, sorted by
// component order, at most `max_pdfs` of them. Symbolic links are neither
// followed nor answered.
Result<std::vector<std::string>> find_folder_pdfs(const std::string& folder, std::size_t max_pdfs);

// Compares paths component by component, each component as bytes; a path
// whose components begin the other's sorts first. Empty components (from
// repeated slashes) do not count.
bool precedes_by_components(std::string_view left, std::string_view right);

} // namespace veltrine::file_access::detail
