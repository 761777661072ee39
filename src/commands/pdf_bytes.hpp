// Serving a granted PDF's length and byte ranges to the page's renderer.
#pragma once

#include <veltrine/commands/reply.hpp>
#include <veltrine/contract/contract.hpp>
#include <veltrine/file_access/file_access.hpp>

#include <cstdint>
#include <string>

namespace veltrine::commands {

// Longest range one call may ask for.
inline constexpr std::uint64_t pdf_range_limit = contract::max_range_bytes;

Reply pdf_file_size(file_access::FileAccess& access, const std::string& path);

// The grant is checked before the range, the range before the file is opened.
Reply read_pdf_range(file_access::FileAccess& access, const std::string& path, std::uint64_t begin,
                     std::uint64_t end);

} // namespace veltrine::commands
