#include "metadata/pdf_text.hpp"

#include "text/utf8.hpp"
#include "text/white_space.hpp"

namespace veltrine::inspector {

std::string decode_utf16(std::string_view bytes, bool big_endian) {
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

std::string decode_text_bytes(std::string_view bytes) {
    if (bytes.starts_with("\xFE\xFF")) {
        return decode_utf16(bytes.substr(2), true);
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return decode_utf16(bytes.substr(2), false);
    }
    return utf8_lossy(bytes);
}

std::optional<std::string> text(QPDFObjectHandle object) {
    if (object.isIndirect()) {
        return std::nullopt;
    }
    if (object.isBool()) {
        return object.getBoolValue() ? "true" : "false";
    }
    std::string bytes;
    if (object.isString()) {
        bytes = object.getStringValue();
    } else if (object.isName()) {
        bytes = object.getName().substr(1);
    } else {
        return std::nullopt;
    }
    const std::string decoded = decode_text_bytes(bytes);
    const std::string_view trimmed = trim_white_space(decoded);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return std::string(trimmed);
}

} // namespace veltrine::inspector
