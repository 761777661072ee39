// The document's Info, language and XMP metadata.
#pragma once

#include "pdf/pdf_document.hpp"

#include <veltrine/inspector/report.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace veltrine::inspector {

// Largest XMP packet read, decoded.
inline constexpr std::size_t xmp_decoded_limit = 8'388'608;

// Never fails: whatever cannot be read is null, false or empty.
DocumentMetadata document_metadata(const PdfDocument& document);

// An entry of the Info dictionary ("/Title") through the text rule; a
// reference as the entry's value gives nothing.
std::optional<std::string> document_info(const PdfDocument& document, const std::string& key);

} // namespace veltrine::inspector
