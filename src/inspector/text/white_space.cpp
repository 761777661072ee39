#include "text/white_space.hpp"

#include <array>

namespace veltrine::inspector {

namespace {

using namespace std::string_view_literals;

// White space beyond ASCII (the Unicode White_Space characters), UTF-8 encoded.
constexpr std::array wide_white_space{
    "\xC2\x85"sv,     // U+0085 next line
    "\xC2\xA0"sv,     // U+00A0 no-break space
    "\xE1\x9A\x80"sv, // U+1680 ogham space mark
    "\xE2\x80\x80"sv, // U+2000 .. U+200A, the typographic spaces
    "\xE2\x80\x81"sv, "\xE2\x80\x82"sv, "\xE2\x80\x83"sv, "\xE2\x80\x84"sv, "\xE2\x80\x85"sv,
    "\xE2\x80\x86"sv, "\xE2\x80\x87"sv, "\xE2\x80\x88"sv, "\xE2\x80\x89"sv, "\xE2\x80\x8A"sv,
    "\xE2\x80\xA8"sv, // U+2028 line separator
    "\xE2\x80\xA9"sv, // U+2029 paragraph separator
    "\xE2\x80\xAF"sv, // U+202F narrow no-break space
    "\xE2\x81\x9F"sv, // U+205F medium mathematical space
    "\xE3\x80\x80"sv, // U+3000 ideographic space
};

bool is_ascii_white_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Bytes of the white-space character text starts with, or 0.
std::size_t leading_white_space(std::string_view text) {
    if (!text.empty() && is_ascii_white_space(text.front())) {
        return 1;
    }
    for (const auto space : wide_white_space) {
        if (text.starts_with(space)) {
            return space.size();
        }
    }
    return 0;
}

// Bytes of the white-space character text ends with, or 0.
std::size_t trailing_white_space(std::string_view text) {
    if (!text.empty() && is_ascii_white_space(text.back())) {
        return 1;
    }
    for (const auto space : wide_white_space) {
        if (text.ends_with(space)) {
            return space.size();
        }
    }
    return 0;
}

} // namespace

std::string_view trim_white_space(std::string_view text) {
    for (auto length = leading_white_space(text); length != 0; length = leading_white_space(text)) {
        text.remove_prefix(length);
    }
    for (auto length = trailing_white_space(text); length != 0;
         length = trailing_white_space(text)) {
        text.remove_suffix(length);
    }
    return text;
}

} // namespace veltrine::inspector
