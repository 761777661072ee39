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
// `bytes`. Each byte is written exclusive-or `flip`: 255 packs a film as
// the ink it leaves, in the same pass.
std::string pack_bits(std::span<const std::uint8_t> bytes, std::uint8_t flip = 0);

// The same sequence written at the end of `packed`.
void append_pack_bits(std::string& packed, std::span<const std::uint8_t> bytes,
                      std::uint8_t flip = 0);

} // namespace veltrine::commands
