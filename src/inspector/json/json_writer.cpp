/*
 * Builds the JSON text by appending to one string, with a single flag telling whether the next key
 * or value needs a comma in front. Values, keys and opening brackets pass through before_value,
 * which writes that comma and sets the flag; an opening bracket or a key then clears it. No
 * nesting is tracked, so callers must pair each begin with its end and follow each key with
 * exactly one value.
 */
#include "json/json_writer.hpp"

#include <veltrine/support/utf8.hpp>

#include <array>
#include <charconv>
#include <cmath>

namespace veltrine::inspector {

JsonWriter::JsonWriter(std::size_t initial_capacity) {
    out_.reserve(initial_capacity);
}

// One flag is enough without a stack: in {"a":1,"b":2} it is false after the brace and after each
// colon, and true after the 1, so the only comma lands before "b".
void JsonWriter::before_value() {
    if (needs_separator_) {
        out_.push_back(',');
    }
    needs_separator_ = true;
}

void JsonWriter::begin_object() {
    before_value();
    out_.push_back('{');
    needs_separator_ = false;
}

void JsonWriter::end_object() {
    out_.push_back('}');
    // The closed object is itself a value of its parent, so a sibling after it needs a comma even
    // when the object was empty.
    needs_separator_ = true;
}

void JsonWriter::begin_array() {
    before_value();
    out_.push_back('[');
    needs_separator_ = false;
}

void JsonWriter::end_array() {
    out_.push_back(']');
    needs_separator_ = true;
}

void JsonWriter::key(std::string_view name) {
    before_value();
    write_escaped(name);
    out_.push_back(':');
    needs_separator_ = false;
}

void JsonWriter::null() {
    before_value();
    out_.append("null");
}

void JsonWriter::boolean(bool value) {
    before_value();
    out_.append(value ? "true" : "false");
}

void JsonWriter::integer(std::int64_t value) {
    before_value();
    // The longest 64-bit value takes 20 characters, and to_chars adds no terminating zero, so
    // result.ptr marks the end of the digits.
    std::array<char, 24> digits{};
    const auto result = std::to_chars(digits.begin(), digits.end(), value);
    out_.append(digits.data(), result.ptr);
}

void JsonWriter::unsigned_integer(std::uint64_t value) {
    before_value();
    std::array<char, 24> digits{};
    const auto result = std::to_chars(digits.begin(), digits.end(), value);
    out_.append(digits.data(), result.ptr);
}

void JsonWriter::number(double value) {
    if (!std::isfinite(value)) {
        // Returns without calling before_value, since null() writes the separator itself and a
        // second call would put two commas.
        null();
        return;
    }
    before_value();
    std::array<char, 32> digits{};
    const auto result = std::to_chars(digits.begin(), digits.end(), value);
    out_.append(digits.data(), result.ptr);
}

void JsonWriter::string(std::string_view text) {
    before_value();
    write_escaped(text);
}

void JsonWriter::optional_string(const std::optional<std::string>& text) {
    if (text) {
        string(*text);
    } else {
        null();
    }
}

void JsonWriter::optional_number(const std::optional<double>& value) {
    if (value) {
        number(*value);
    } else {
        null();
    }
}

void JsonWriter::write_escaped(std::string_view text) {
    static constexpr std::string_view hex = "0123456789abcdef";
    out_.push_back('"');
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80) {
            const std::size_t length = utf8_sequence_length(text, at);
            if (length == 0) {
                // Replace the invalid run the same way utf8_lossy would.
                std::size_t end = at + 1;
                // The run stops at an ASCII byte or at the next valid sequence: E2 82 followed by
                // A replaces two bytes and leaves A to the switch below, where a quote would still
                // be escaped.
                while (end < text.size() && utf8_sequence_length(text, end) == 0 &&
                       static_cast<unsigned char>(text[end]) >= 0x80) {
                    ++end;
                }
                out_.append(utf8_lossy(text.substr(at, end - at)));
                at = end;
                continue;
            }
            out_.append(text.substr(at, length));
            at += length;
            continue;
        }
        switch (byte) {
        case '"':
            out_.append("\\\"");
            break;
        case '\\':
            out_.append("\\\\");
            break;
        case '\b':
            out_.append("\\b");
            break;
        case '\f':
            out_.append("\\f");
            break;
        case '\n':
            out_.append("\\n");
            break;
        case '\r':
            out_.append("\\r");
            break;
        case '\t':
            out_.append("\\t");
            break;
        default:
            if (byte < 0x20) {
                out_.append("\\u00");
                out_.push_back(hex[byte >> 4U]);
                out_.push_back(hex[byte & 0x0FU]);
            } else {
                out_.push_back(static_cast<char>(byte));
            }
        }
        ++at;
    }
    out_.push_back('"');
}

} // namespace veltrine::inspector
