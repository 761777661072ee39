// The reading of single tokens of content-stream syntax, shared by the
// tokenizer's operation loop, inline image dictionaries and the check of
// what follows an inline image's data.
#pragma once

#include "graphics/content_operand.hpp"
#include "graphics/inline_image_dictionary.hpp"
#include "pdf/pdf_numbers.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace veltrine::inspector::content_syntax {

enum CharClass : std::uint8_t { regular = 0, whitespace = 1, delimiter = 2 };

constexpr std::array<std::uint8_t, 256> make_char_classes() {
    std::array<std::uint8_t, 256> classes{};
    for (const char c : std::string_view("\0\t\n\f\r ", 6)) {
        classes[static_cast<unsigned char>(c)] = whitespace;
    }
    for (const char c : std::string_view("()<>[]{}/%")) {
        classes[static_cast<unsigned char>(c)] = delimiter;
    }
    return classes;
}

inline constexpr std::array<std::uint8_t, 256> char_classes = make_char_classes();

// The bytes of a literal string that matter to where it ends.
constexpr std::array<bool, 256> make_string_specials() {
    std::array<bool, 256> specials{};
    for (const char c : std::string_view("()\\")) {
        specials[static_cast<unsigned char>(c)] = true;
    }
    return specials;
}

inline constexpr std::array<bool, 256> string_specials = make_string_specials();

inline std::uint8_t char_class(char c) {
    return char_classes[static_cast<unsigned char>(c)];
}
inline bool is_whitespace(char c) {
    return char_class(c) == whitespace;
}

inline constexpr std::array<double, 23> powers_of_ten = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Up to 18 digits cannot overflow; more make the value saturate (an integer)
// or take the slow path (a real).
inline constexpr int fast_digits = 18;

// The digits of a number token as far as the fast path reads them.
struct NumberDigits {
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction_digits = 0;
    bool seen_point = false;
    bool negative = false;

    // Takes one byte after the sign; false when the token is no number.
    bool add(char c) {
        const auto digit = static_cast<unsigned>(c - '0');
        if (digit < 10) {
            if (digits < fast_digits) {
                mantissa = mantissa * 10 + digit;
                fraction_digits += seen_point ? 1 : 0;
            }
            ++digits;
            return true;
        }
        if (c == '.' && !seen_point) {
            seen_point = true;
            return true;
        }
        return false;
    }

    // The value is one exact step from the digits read.
    [[nodiscard]] bool fast() const {
        return digits <= fast_digits &&
               (!seen_point || (mantissa < (std::uint64_t{1} << 53U) &&
                                fraction_digits < static_cast<int>(powers_of_ten.size())));
    }

    void write_fast(ContentOperand& operand) const {
        if (!seen_point) {
            const auto magnitude = static_cast<std::int64_t>(mantissa);
            operand.kind = OperandKind::integer;
            operand.integer = negative ? -magnitude : magnitude;
            operand.number = to_single_precision(static_cast<double>(operand.integer));
            return;
        }
        const double value = static_cast<double>(mantissa) /
                             powers_of_ten[static_cast<std::size_t>(fraction_digits)];
        operand.kind = OperandKind::real;
        operand.integer = 0;
        operand.number = to_single_precision(negative ? -value : value);
    }
};

// Reads the sign, digits and decimal point that start a number token into
// `number` and answers where they end. Digits past the 18th still count but
// leave the mantissa meaningless, which fast() then says.
inline const char* read_digits(const char* at, const char* end, NumberDigits& number) {
    number.negative = *at == '-';
    at += *at == '+' || *at == '-' ? 1 : 0;
    std::uint64_t mantissa = 0;
    const char* const whole = at;
    while (at < end && static_cast<unsigned>(*at - '0') < 10) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*at - '0');
        ++at;
    }
    int fraction_digits = 0;
    if (at < end && *at == '.') {
        number.seen_point = true;
        const char* const fraction = ++at;
        while (at < end && static_cast<unsigned>(*at - '0') < 10) {
            mantissa = mantissa * 10 + static_cast<unsigned>(*at - '0');
            ++at;
        }
        fraction_digits = static_cast<int>(at - fraction);
    }
    number.mantissa = mantissa;
    number.fraction_digits = fraction_digits;
    number.digits = static_cast<int>(at - whole) - (number.seen_point ? 1 : 0);
    return at;
}

// True when a regular token reads as a PDF number: an optional sign, digits
// and at most one decimal point, with at least one digit.
bool is_number_token(std::string_view token);

// Reads a number token; false when the token is no number.
bool read_number(std::string_view token, ContentOperand& operand);

// A name's bytes with "#" escapes of two hex digits decoded, appended to
// `out`; a "#" without them stands for itself.
void decode_name(std::string_view raw, std::string& out);

inline bool has_escape(std::string_view name) {
    return name.find('#') != std::string_view::npos;
}

// The reading of single tokens, shared by the operation loop, the inline
// image dictionary and the check of what follows an inline image.
class ContentLexer {
public:
    enum class Token : std::uint8_t {
        end,
        operand,
        array_open,
        array_close,
        dictionary_open,
        dictionary_close,
        keyword,
        error,
    };

    ContentLexer(std::string_view content, std::size_t position)
        : begin_(content.data()), at_(begin_ + position), end_(begin_ + content.size()) {}

    [[nodiscard]] std::size_t position() const { return static_cast<std::size_t>(at_ - begin_); }
    [[nodiscard]] bool at_end() const { return at_ >= end_; }
    [[nodiscard]] char peek() const { return *at_; }

    // The loops below work on local copies of the position, which the
    // compiler keeps in a register.
    void skip_whitespace_and_comments() { at_ = skip_whitespace_and_comments(at_); }

    // White space, comments and stray closing delimiters, which carry nothing.
    void skip_blank() {
        const char* at = at_;
        while (true) {
            at = skip_whitespace_and_comments(at);
            if (at >= end_) {
                break;
            }
            const char c = *at;
            const bool lone_angle = c == '>' && (at + 1 >= end_ || at[1] != '>');
            if (c != ')' && c != '{' && c != '}' && !lone_angle) {
                break;
            }
            ++at;
        }
        at_ = at;
    }

    std::string_view read_regular() {
        const char* const start = at_;
        const char* at = start;
        const char* const end = end_;
        while (at < end && char_class(*at) == regular) {
            ++at;
        }
        at_ = at;
        return {start, static_cast<std::size_t>(at - start)};
    }

    // Reads the token at a non-blank byte. Operands are written whole into
    // `operand`: numbers with their value only when `values` is set, names
    // as written (escapes still in them).
    Token read_token(ContentOperand& operand, std::string_view& keyword, bool values);

    // Skips "<dictionary> ID <data> EI" after the "BI" keyword and describes
    // the image; false when the image does not end. `last_escaped` is the
    // last name with escapes read before, decoded: an empty colour space name
    // stands for it.
    bool skip_inline_image(InlineImageDictionary& image, std::string last_escaped);

private:
    bool read_literal_string() {
        const char* at = at_ + 1; // after the opening parenthesis
        const char* const end = end_;
        int depth = 1;
        while (true) {
            // Most of a string is bytes that change nothing.
            while (at < end && !string_specials[static_cast<unsigned char>(*at)]) {
                ++at;
            }
            if (at >= end) {
                break;
            }
            const char c = *at++;
            if (c == '\\') {
                ++at;
            } else if (c == '(') {
                ++depth;
            } else if (--depth == 0) {
                at_ = at;
                return true;
            }
        }
        at_ = end;
        return false;
    }

    [[nodiscard]] const char* skip_whitespace_and_comments(const char* at) const {
        const char* const end = end_;
        while (at < end) {
            const char c = *at;
            if (is_whitespace(c)) {
                ++at;
            } else if (c == '%') {
                while (at < end && *at != '\n' && *at != '\r') {
                    ++at;
                }
            } else {
                break;
            }
        }
        return at;
    }

    bool read_hex_string() {
        ++at_; // the opening angle bracket
        const void* close = std::memchr(at_, '>', static_cast<std::size_t>(end_ - at_));
        if (close == nullptr) {
            return false;
        }
        at_ = static_cast<const char*>(close) + 1;
        return true;
    }

    [[nodiscard]] std::string_view content() const {
        return {begin_, static_cast<std::size_t>(end_ - begin_)};
    }
    bool image_end_is_plausible(std::size_t after_ei) const;

    const char* begin_;
    const char* at_;
    const char* end_;
};

} // namespace veltrine::inspector::content_syntax
