#include <veltrine/support/utf8.hpp>

#include <cstdint>

namespace veltrine {

namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// Number of bytes at bytes[at] that form the longest prefix of some valid
// sequence (at least 1): what one U+FFFD replaces.
std::size_t maximal_invalid_prefix(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t expected = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        expected = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        expected = 3;
        if (lead == 0xE0) {
            low = 0xA0;
        } else if (lead == 0xED) {
            high = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        expected = 4;
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
    } else {
        return 1;
    }
    std::size_t length = 1;
    for (; length < expected && at + length < bytes.size(); ++length) {
        const auto byte = static_cast<unsigned char>(bytes[at + length]);
        const unsigned char min = length == 1 ? low : 0x80;
        const unsigned char max = length == 1 ? high : 0xBF;
        if (byte < min || byte > max) {
            break;
        }
    }
    return length;
}

} // namespace

std::size_t utf8_sequence_length(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) {
        return 1;
    }
    const std::size_t prefix = maximal_invalid_prefix(bytes, at);
    std::size_t expected = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        expected = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        expected = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        expected = 4;
    }
    return prefix == expected ? expected : 0;
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = utf8_sequence_length(bytes, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            out.push_back(bytes[at]);
            ++at;
            continue;
        }
        const std::size_t length = utf8_sequence_length(bytes, at);
        if (length == 0) {
            out.append(replacement_character);
            at += maximal_invalid_prefix(bytes, at);
        } else {
            out.append(bytes.substr(at, length));
            at += length;
        }
    }
    return out;
}

char32_t decode_utf8(std::string_view sequence) {
    const auto lead = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() == 1) {
        return lead;
    }
    const unsigned lead_bits = sequence.size() == 2 ? 0x1Fu : sequence.size() == 3 ? 0x0Fu : 0x07u;
    char32_t code_point = lead & lead_bits;
    for (std::size_t index = 1; index < sequence.size(); ++index) {
        code_point = (code_point << 6) | (static_cast<unsigned char>(sequence[index]) & 0x3Fu);
    }
    return code_point;
}

void append_utf8(std::string& out, char32_t code_point) {
    auto value = static_cast<std::uint32_t>(code_point);
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        out.append(replacement_character);
    } else if (value < 0x80) {
        out.push_back(static_cast<char>(value));
    } else if (value < 0x800) {
        out.push_back(static_cast<char>(0xC0U | (value >> 6U)));
        out.push_back(static_cast<char>(0x80U | (value & 0x3FU)));
    } else if (value < 0x10000) {
        out.push_back(static_cast<char>(0xE0U | (value >> 12U)));
        out.push_back(static_cast<char>(0x80U | ((value >> 6U) & 0x3FU)));
        out.push_back(static_cast<char>(0x80U | (value & 0x3FU)));
    } else {
        out.push_back(static_cast<char>(0xF0U | (value >> 18U)));
        out.push_back(static_cast<char>(0x80U | ((value >> 12U) & 0x3FU)));
        out.push_back(static_cast<char>(0x80U | ((value >> 6U) & 0x3FU)));
        out.push_back(static_cast<char>(0x80U | (value & 0x3FU)));
    }
}

std::string utf16_lossy(std::string_view bytes, bool big_endian) {
    std::string out;
    out.reserve(bytes.size());
    const auto unit_at = [&](std::size_t index) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[index]);
        const auto second = static_cast<unsigned char>(bytes[index + 1]);
        return big_endian ? static_cast<char32_t>((first << 8U) | second)
                          : static_cast<char32_t>((second << 8U) | first);
    };
    const std::size_t units = bytes.size() / 2;
    for (std::size_t index = 0; index < units; ++index) {
        const char32_t unit = unit_at(2 * index);
        if (unit >= 0xD800 && unit <= 0xDBFF && index + 1 < units) {
            const char32_t low = unit_at(2 * index + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                append_utf8(out, 0x10000 + ((unit - 0xD800) << 10U) + (low - 0xDC00));
                ++index;
                continue;
            }
        }
        // Unpaired surrogates are no scalar values: append_utf8 replaces them.
        append_utf8(out, unit);
    }
    return out;
}

} // namespace veltrine
