// Actions a document holds: scripts, and what opening it, an event or a
// click on an annotation does.
#pragma once

#include "inventory.hpp"
#include "pdf/object_id.hpp"
#include "pdf/pdf_document.hpp"

#include <cstddef>

namespace veltrine::inspector {

// At most this many action records per document; past it the rest are
// counted as a limitation.
inline constexpr std::size_t action_record_limit = 10'000;

// Actions chained through /Next are followed this deep: a real chain is a
// handful long, and a cycle must end.
inline constexpr unsigned action_chain_depth = 16;

// Form fields are walked at most this deep and this many, for the same
// reason.
inline constexpr unsigned form_field_depth = 32;
inline constexpr std::size_t form_field_limit = 100'000;

// The catalog's OpenAction, its additional actions, the JavaScript name tree
// and the additional actions of the form fields.
void record_document_actions(const PdfDocument& document, Inventory& inventory);

// A page's additional actions, and the actions of its annotations.
void record_page_actions(const PdfDocument& document, ObjectId page, PageNumber number,
                         Inventory& inventory);

} // namespace veltrine::inspector
