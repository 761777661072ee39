// Text values of PDF objects: the one rule for Info entries, the catalog's
// language and output intents.
#pragma once

#include "pdf/pdf_object.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace veltrine::inspector {

// Bytes of a PDF text string as UTF-8: UTF-16BE, UTF-16LE or UTF-8 after
// their byte-order marks; without a mark, bytes that are valid UTF-8 as they
// are and any other bytes through the PDFDocEncoding table.
std::string decode_text_bytes(std::string_view bytes);

// A boolean as "true"/"false"; a text string decoded as above or a name read
// as UTF-8, trimmed; nothing for an empty result and for any other object, a
// reference included.
std::optional<std::string> text(PdfObject object);

} // namespace veltrine::inspector
