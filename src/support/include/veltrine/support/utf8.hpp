// UTF-8 validation and lossy decoding.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrine {

// Length of the valid UTF-8 sequence that starts at bytes[at], or 0 when the
// bytes there do not start one. Overlong forms, surrogates and code points
// above U+10FFFF are invalid.
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t at);

bool is_valid_utf8(std::string_view bytes);

// Decodes bytes as UTF-8, replacing each maximal invalid subsequence with
// U+FFFD (the substitution the Unicode standard recommends).
std::string utf8_lossy(std::string_view bytes);

// Appends the UTF-8 encoding of a code point (U+FFFD for one that is not a
// Unicode scalar value).
void append_utf8(std::string& out, char32_t code_point);

// The code point of one whole, valid UTF-8 sequence (as measured by
// utf8_sequence_length).
char32_t decode_utf8(std::string_view sequence);

// Decodes UTF-16 code units to UTF-8: an odd trailing byte is ignored and
// unpaired surrogates become U+FFFD.
std::string utf16_lossy(std::string_view bytes, bool big_endian);

} // namespace veltrine
