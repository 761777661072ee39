// PDFDocEncoding: the single-byte encoding of PDF text strings that carry no
// byte-order mark.
#pragma once

#include <string>
#include <string_view>

namespace veltrine::inspector {

// Decodes bytes with the PDFDocEncoding table to UTF-8. The codes the table
// leaves undefined (most controls below 0x18, 0x7F, 0x9F and 0xAD) become
// U+FFFD.
std::string pdf_doc_encoding_to_utf8(std::string_view bytes);

} // namespace veltrine::inspector
