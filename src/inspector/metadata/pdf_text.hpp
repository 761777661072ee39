// Text values of PDF objects: the one rule for Info entries, the catalog's
// language and output intents.
#pragma once

#include "pdf/pdf_object.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace veltrine::inspector {

// Bytes of a PDF text string as UTF-8: UTF-16BE or UTF-16LE after their byte
// order marks, anything else as UTF-8 with invalid sequences replaced. No
// PDFDocEncoding table is applied.
std::string decode_text_bytes(std::string_view bytes);

// A boolean as "true"/"false"; a string or name decoded and trimmed; nothing
// for an empty result and for any other object, a reference included.
std::optional<std::string> text(PdfObject object);

} // namespace veltrine::inspector
