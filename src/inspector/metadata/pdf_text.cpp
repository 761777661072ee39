#include "metadata/pdf_text.hpp"

#include "metadata/pdf_doc_encoding.hpp"
#include "text/white_space.hpp"

#include <veltrine/support/utf8.hpp>

#include <qpdf/QPDFObjectHandle.hh>

namespace veltrine::inspector {

std::string decode_text_bytes(std::string_view bytes) {
    if (bytes.starts_with("\xFE\xFF")) {
        return utf16_lossy(bytes.substr(2), true);
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return utf16_lossy(bytes.substr(2), false);
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return utf8_lossy(bytes.substr(3));
    }
    // Many writers put UTF-8 into strings without a mark; a sequence that is
    // valid UTF-8 is read as such, everything else is PDFDocEncoding.
    if (is_valid_utf8(bytes)) {
        return std::string(bytes);
    }
    return pdf_doc_encoding_to_utf8(bytes);
}

std::optional<std::string> text(PdfObject value) {
    QPDFObjectHandle object = value.handle();
    if (object.isIndirect()) {
        return std::nullopt;
    }
    if (object.isBool()) {
        return object.getBoolValue() ? "true" : "false";
    }
    std::string decoded;
    if (object.isString()) {
        decoded = decode_text_bytes(object.getStringValue());
    } else if (object.isName()) {
        // Names are not text strings: their bytes are read as UTF-8.
        decoded = utf8_lossy(object.getName().substr(1));
    } else {
        return std::nullopt;
    }
    const std::string_view trimmed = trim_white_space(decoded);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return std::string(trimmed);
}

} // namespace veltrine::inspector
