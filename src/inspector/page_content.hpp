// A page's content streams joined into one buffer under the page budget.
#pragma once

#include "pdf/object_id.hpp"
#include "pdf/pdf_document.hpp"

#include <cstddef>
#include <string>

namespace veltrine::inspector {

// 32 MiB of assembled content per page.
inline constexpr std::size_t page_content_budget = 33'554'432;

enum class PageContent {
    whole,      // every stream decoded cleanly
    damaged,    // a stream's data broke while decoding; what decoded is kept
    unreadable, // the budget does not hold the page's content, or raw bytes failed
};

// Decodes each content stream of the page in order and appends it, followed
// by a line feed, to `content`. A stream whose filters the object model does
// not apply is taken raw when it fits.
PageContent assemble_page_content(const PdfDocument& document, ObjectId page, std::string& content);

} // namespace veltrine::inspector
