// ICC profiles met on pages, and the output intents of the catalog.
#pragma once

#include "inventory.hpp"
#include "pdf/pdf_document.hpp"
#include "pdf/pdf_object.hpp"

#include <veltrine/inspector/report.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace veltrine::inspector {

// Largest profile read, decoded.
inline constexpr std::size_t icc_decoded_limit = 16'777'216;

// The profile in a stream (or a reference to one); nothing when it cannot be
// decoded within the limit or is no ICC profile.
std::optional<IccProfile> icc_profile(const PdfDocument& document, PdfObject object);

// Records that `profile` (a stream or a reference to one) is used under
// `role` on `page`; an unreadable profile adds a limitation for the page.
void record_icc_profile(const PdfDocument& document, PdfObject profile, const std::string& role,
                        PageNumber page, Inventory& inventory);

// One element of the catalog's OutputIntents; nothing when it is no dictionary.
std::optional<OutputIntent> output_intent(const PdfDocument& document, PdfObject element);

// The catalog's output intents in array order.
std::vector<OutputIntent> output_intents(const PdfDocument& document);

} // namespace veltrine::inspector
