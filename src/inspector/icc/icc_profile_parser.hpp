// Reading an ICC profile's header and description from its decoded bytes.
#pragma once

#include <veltrine/inspector/report.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace veltrine::inspector {

// Shortest data accepted: the 128-byte header and the tag count.
inline constexpr std::size_t icc_minimum_size = 132;
// Tag table entries examined at most.
inline constexpr std::size_t icc_tag_limit = 256;

// SHA-256 of the data as 64 lowercase hexadecimal digits.
std::string sha256_hex(std::string_view data);

// The profile's facts, or nothing when the data is shorter than
// icc_minimum_size or lacks "acsp" at offset 36. A damaged tag table only
// leaves the description out; nothing is ever read outside the data.
std::optional<IccProfile> parse_icc_profile(std::string_view data);

} // namespace veltrine::inspector
