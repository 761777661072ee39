#include "text/white_space.hpp"

#include <array>

namespace veltrine::inspector {

namespace {

// The White_Space characters beyond ASCII, in UTF-8.
constexpr std::array<std::string_view, 17> wide_white_space = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF"};
constexpr std::array<std::string_view, 2> more_wide_white_space = {"\xE2\x81\x9F", "\xE3\x80\x80"};

bool is_ascii_white_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Length of the white-space character at the start (or end) of the text, or 0.
std::size_t white_space_at(std::string_view text, bool at_end) {
    if (text.empty()) {
        return 0;
    }
    if (is_ascii_white_space(at_end ? text.back() : text.front())) {
        return 1;
    }
    const auto matches = [&](std::string_view candidate) {
        return at_end ? text.ends_with(candidate) : text.starts_with(candidate);
    };
    for (const std::string_view candidate : wide_white_space) {
        if (matches(candidate)) {
            return candidate.size();
        }
    }
    for (const std::string_view candidate : more_wide_white_space) {
        if (matches(candidate)) {
            return candidate.size();
        }
    }
    return 0;
}

} // namespace

std::string_view trim_white_space(std::string_view text) {
    while (const std::size_t length = white_space_at(text, false)) {
        text.remove_prefix(length);
    }
    while (const std::size_t length = white_space_at(text, true)) {
        text.remove_suffix(length);
    }
    return text;
}

} // namespace veltrine::inspector
