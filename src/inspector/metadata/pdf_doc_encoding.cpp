#include "metadata/pdf_doc_encoding.hpp"

#include <veltrine/support/utf8.hpp>

#include <array>
#include <cstdint>

namespace veltrine::inspector {

namespace {

constexpr char32_t undefined = 0xFFFD;

// The codes where PDFDocEncoding departs from Latin-1: 0x18-0x1F hold
// spacing accents, 0x80-0xA0 typographic signs and letters.
constexpr std::array<char32_t, 8> accents_from_0x18 = {
    0x02D8, // breve
    0x02C7, // caron
    0x02C6, // circumflex
    0x02D9, // dot accent
    0x02DD, // double acute
    0x02DB, // ogonek
    0x02DA, // ring
    0x02DC, // small tilde
};

constexpr std::array<char32_t, 33> signs_from_0x80 = {
    0x2022, // bullet
    0x2020, // dagger
    0x2021, // double dagger
    0x2026, // ellipsis
    0x2014, // em dash
    0x2013, // en dash
    0x0192, // florin
    0x2044, // fraction slash
    0x2039, // single left guillemet
    0x203A, // single right guillemet
    0x2212, // minus
    0x2030, // per mille
    0x201E, // double low quotation mark
    0x201C, // left double quotation mark
    0x201D, // right double quotation mark
    0x2018, // left single quotation mark
    0x2019, // right single quotation mark
    0x201A, // single low quotation mark
    0x2122, // trade mark
    0xFB01, // fi ligature
    0xFB02, // fl ligature
    0x0141, // L with stroke
    0x0152, // OE ligature
    0x0160, // S with caron
    0x0178, // Y with diaeresis
    0x017D, // Z with caron
    0x0131, // dotless i
    0x0142, // l with stroke
    0x0153, // oe ligature
    0x0161, // s with caron
    0x017E, // z with caron
    undefined,
    0x20AC, // euro
};

constexpr char32_t code_point(std::uint8_t code) {
    if (code == '\t' || code == '\n' || code == '\r') {
        return code;
    }
    if (code < 0x18) {
        return undefined;
    }
    if (code < 0x20) {
        return accents_from_0x18.at(code - 0x18U);
    }
    if (code < 0x7F) {
        return code;
    }
    if (code == 0x7F || code == 0xAD) {
        return undefined;
    }
    if (code <= 0xA0) {
        return signs_from_0x80.at(code - 0x80U);
    }
    return code; // Latin-1 from 0xA1 on
}

} // namespace

std::string pdf_doc_encoding_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (const char byte : bytes) {
        append_utf8(out, code_point(static_cast<std::uint8_t>(byte)));
    }
    return out;
}

} // namespace veltrine::inspector
