// Some producers point the trailer's document information at the catalog or
// at a node of the page tree. Readers that show the information follow it
// into the pages and back; Ghostscript then refuses the whole file ("Couldn't
// initialise file", or finds no page info). Nothing it renders comes from
// the information, so such a file is handed to it as a copy without that
// entry, written into memory.
#pragma once

#include "pdf/pdf_document.hpp"

#include <veltrine/support/file_descriptor.hpp>

#include <expected>
#include <string>

namespace veltrine::separations {

// Whether the trailer's /Info is the catalog or a node of the page tree
// above the pages.
bool information_is_page_structure(const inspector::PdfDocument& pdf);

// The document written without its trailer's /Info, into a file in memory
// ready for Ghostscript to read; `pdf` is changed. The error is a sentence.
std::expected<FileDescriptor, std::string> copy_without_information(inspector::PdfDocument& pdf);

} // namespace veltrine::separations
