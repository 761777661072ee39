// The document's Info, language and XMP metadata.
#pragma once

#include "pdf/pdf_document.hpp"

#include <veltrine/inspector/report.hpp>

#include <optional>
#include <string>

namespace veltrine::inspector {

// Never fails: whatever cannot be read is null, false or empty.
DocumentMetadata document_metadata(const PdfDocument& document);

// An entry of the Info dictionary as text.
std::optional<std::string> document_info(const PdfDocument& document, const std::string& key);

} // namespace veltrine::inspector
