#include "icc/icc_profile_parser.hpp"

#include "text/white_space.hpp"

#include <veltrine/support/utf8.hpp>

#include <qpdf/QPDFCryptoImpl.hh>
#include <qpdf/QPDFCryptoProvider.hh>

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
            utf16_lossy(tag.substr(static_cast<std::size_t>(offset), even_length), true)};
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
        std::string text(trim_white_space(result.text));
        if (!text.empty()) {
            return text;
        }
    }
    return std::nullopt;
}

std::string header_text(std::string_view data, std::size_t at) {
    return std::string(trim_white_space(utf8_lossy(data.substr(at, 4))));
}

} // namespace

std::string sha256_hex(std::string_view data) {
    // QPDF's own hashing, from the crypto library it already loads.
    const auto hashing = QPDFCryptoProvider::getImpl();
    hashing->SHA2_init(256);
    hashing->SHA2_update(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    hashing->SHA2_finalize();
    const std::string digest = hashing->SHA2_digest();
    constexpr std::string_view digits = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * digest.size());
    for (const char signed_byte : digest) {
        const auto byte = static_cast<unsigned char>(signed_byte);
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
