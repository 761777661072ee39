// PackBits, as TIFF and PSD pack their rows: a plate's bytes made small for
// the trip to the page, where most of a plate is long runs of one value.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace veltrine::commands {

// The whole of `bytes` as one PackBits sequence: a header n from 0 to 127
// copies the next n + 1 bytes; from 129 to 255 repeats the next byte
// 257 - n times; 128 is never written. At most one byte in 128 longer than
// `bytes`.
std::string pack_bits(std::span<const std::uint8_t> bytes);

} // namespace veltrine::commands
