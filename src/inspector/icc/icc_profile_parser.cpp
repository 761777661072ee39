#include "icc/icc_profile_parser.hpp"

#include "text/utf8.hpp"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace veltrine::inspector {

namespace {

constexpr std::size_t signature_offset = 36;
constexpr std::size_t tag_count_offset = 128;
constexpr std::size_t tag_table_offset = 132;
constexpr std::size_t tag_entry_size = 12;

// Big-endian 32-bit value at data[at]; the caller has checked that four bytes
// are there.
std::uint32_t read_u32(std::string_view data, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8U) | static_cast<unsigned char>(data[at + i]);
    }
    return value;
}

std::uint16_t read_u16(std::string_view data, std::size_t at) {
    return static_cast<std::uint16_t>((static_cast<unsigned char>(data[at]) << 8U) |
                                      static_cast<unsigned char>(data[at + 1]));
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Code point of the valid sequence of the given length at text[at].
char32_t decode_at(std::string_view text, std::size_t at, std::size_t length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (length == 1) {
        return lead;
    }
    const unsigned lead_bits = length == 2 ? 0x1FU : length == 3 ? 0x0FU : 0x07U;
    std::uint32_t value = lead & lead_bits;
    for (std::size_t i = 1; i < length; ++i) {
        value = (value << 6U) | (static_cast<unsigned char>(text[at + i]) & 0x3FU);
    }
    return value;
}

// Drops Unicode white space from both ends of valid UTF-8 text.
std::string strip_white_space(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = utf8_sequence_length(text, 0);
        if (length == 0 || !is_white_space(decode_at(text, 0, length))) {
            break;
        }
        text.remove_prefix(length);
    }
    while (!text.empty()) {
        std::size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0U) == 0x80U) {
            --start;
        }
        const std::size_t length = utf8_sequence_length(text, start);
        if (length != text.size() - start || !is_white_space(decode_at(text, start, length))) {
            break;
        }
        text.remove_suffix(length);
    }
    return std::string(text);
}

// UTF-16BE to UTF-8; an unpaired surrogate becomes U+FFFD and a trailing odd
// byte is ignored.
std::string utf16be_lossy(std::string_view bytes) {
    std::string out;
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint16_t unit = read_u16(bytes, 2 * i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const std::uint16_t next = read_u16(bytes, 2 * (i + 1));
            if (next >= 0xDC00 && next <= 0xDFFF) {
                const auto high = static_cast<std::uint32_t>(unit - 0xD800U);
                const auto low = static_cast<std::uint32_t>(next - 0xDC00U);
                append_utf8(out, static_cast<char32_t>(0x10000U + (high << 10U) + low));
                ++i;
                continue;
            }
        }
        // A lone surrogate is not a scalar value: append_utf8 writes U+FFFD.
        append_utf8(out, unit);
    }
    return out;
}

// What one tag contributes to the description walk.
enum class TagOutcome { next_entry, stop, text };

struct TagResult {
    TagOutcome outcome = TagOutcome::next_entry;
    std::string text;
};

TagResult stop() {
    return {TagOutcome::stop, {}};
}
TagResult next_entry() {
    return {TagOutcome::next_entry, {}};
}

// The tag occupies tag.size() bytes, at least 4, all inside the data.
TagResult read_desc_type(std::string_view tag) {
    if (tag.size() < 12) {
        return stop();
    }
    const std::uint64_t count = read_u32(tag, 8);
    if (count + 12 > tag.size()) {
        return stop();
    }
    std::string text = utf8_lossy(tag.substr(12, static_cast<std::size_t>(count)));
    while (!text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    return {TagOutcome::text, std::move(text)};
}

TagResult read_mluc_type(std::string_view tag) {
    if (tag.size() < 12) {
        return stop();
    }
    if (read_u32(tag, 8) == 0) {
        return next_entry();
    }
    if (tag.size() < 16) {
        return stop();
    }
    if (read_u32(tag, 12) < 12) {
        return next_entry();
    }
    if (tag.size() < 28) {
        return stop();
    }
    const std::uint64_t length = read_u32(tag, 20);
    const std::uint64_t offset = read_u32(tag, 24);
    if (offset + length > tag.size()) {
        return stop();
    }
    const std::size_t even_length = static_cast<std::size_t>(length) & ~std::size_t{1};
    return {TagOutcome::text,
            utf16be_lossy(tag.substr(static_cast<std::size_t>(offset), even_length))};
}

std::optional<std::string> find_description(std::string_view data) {
    const std::uint64_t declared = read_u32(data, tag_count_offset);
    const std::uint64_t count = declared < icc_tag_limit ? declared : icc_tag_limit;
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto entry = static_cast<std::size_t>(tag_table_offset + tag_entry_size * i);
        if (data.size() < entry + 4) {
            return std::nullopt;
        }
        if (data.substr(entry, 4) != "desc") {
            continue;
        }
        if (data.size() < entry + tag_entry_size) {
            return std::nullopt;
        }
        const std::uint64_t offset = read_u32(data, entry + 4);
        const std::uint64_t size = read_u32(data, entry + 8);
        if (offset + size > data.size()) {
            return std::nullopt;
        }
        if (size < 4) {
            continue;
        }
        const std::string_view tag =
            data.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
        const std::string_view type = tag.substr(0, 4);
        TagResult result;
        if (type == "desc") {
            result = read_desc_type(tag);
        } else if (type == "mluc") {
            result = read_mluc_type(tag);
        }
        if (result.outcome == TagOutcome::stop) {
            return std::nullopt;
        }
        if (result.outcome == TagOutcome::next_entry) {
            continue;
        }
        std::string text = strip_white_space(result.text);
        if (!text.empty()) {
            return text;
        }
    }
    return std::nullopt;
}

std::string header_text(std::string_view data, std::size_t at) {
    return strip_white_space(utf8_lossy(data.substr(at, 4)));
}

} // namespace

std::string sha256_hex(std::string_view data) {
    // Hashing needs no random source, so a failed initialisation (which
    // libsodium only reports when it cannot open one) does not matter here.
    static const int sodium_ready = sodium_init();
    static_cast<void>(sodium_ready);

    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(data.data()),
                       data.size());
    constexpr std::string_view digits = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * digest.size());
    for (const unsigned char byte : digest) {
        hex.push_back(digits[byte >> 4U]);
        hex.push_back(digits[byte & 0x0FU]);
    }
    return hex;
}

std::optional<IccProfile> parse_icc_profile(std::string_view data) {
    if (data.size() < icc_minimum_size || data.substr(signature_offset, 4) != "acsp") {
        return std::nullopt;
    }
    IccProfile profile;
    profile.fingerprint = sha256_hex(data);
    const auto major = static_cast<unsigned char>(data[8]);
    const auto minor_and_fix = static_cast<unsigned char>(data[9]);
    profile.version = std::to_string(major) + "." + std::to_string(minor_and_fix >> 4U) + "." +
                      std::to_string(minor_and_fix & 0x0FU);
    profile.color_space = header_text(data, 16);
    profile.device_class = header_text(data, 12);
    profile.size_bytes = data.size();
    profile.description = find_description(data);
    return profile;
}

} // namespace veltrine::inspector
