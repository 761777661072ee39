// Annotations that print: their appearance lands on the plate though no page
// content draws it.
#pragma once

#include "inventory.hpp"
#include "pdf/object_id.hpp"
#include "pdf/pdf_document.hpp"

#include <cstddef>

namespace veltrine::inspector {

// At most this many printing annotations are listed per document: a page can
// hold thousands, and each costs memory and report text. Past it, they are
// counted as a limitation instead.
inline constexpr std::size_t printing_annotation_limit = 10'000;

// At most this many annotation entries are looked at per document: pages can
// share one long /Annots array, which would be read again for each of them.
inline constexpr std::size_t annotation_examine_limit = 1'000'000;

// Appends the page's annotations that put marks on paper, with their /Rect
// normalised: the Print flag set and Hidden not (NoView still prints), no
// pop-up, and a normal appearance (chosen through /AS among states) whose
// form's bounding box has an area. Annotations without a usable /Rect are
// left out.
void record_printing_annotations(const PdfDocument& document, ObjectId page, PageNumber number,
                                 Inventory& inventory);

} // namespace veltrine::inspector
