#include "metadata/pdf_text.hpp"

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
    return utf8_lossy(bytes);
}

std::optional<std::string> text(PdfObject value) {
    QPDFObjectHandle object = value.handle();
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
