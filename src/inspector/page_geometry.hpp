// A page's user unit, boxes, rotation and bleed margins.
#pragma once

#include "pdf/object_id.hpp"
#include "pdf/pdf_document.hpp"

#include <veltrine/inspector/report.hpp>

#include <optional>

namespace veltrine::inspector {

// The page's UserUnit when it is a positive finite number, else 1.0.
double page_user_unit(const PdfDocument& document, ObjectId page);

// Rotate normalised into 0..359; 0 when absent or not an integer.
std::int64_t page_rotation(const PdfDocument& document, ObjectId page);

// Trim-to-bleed distances in millimetres, positive outwards.
BleedMargins bleed_margins(const PdfBox& trim, const PdfBox& bleed);

// Everything about the page's geometry; nothing when it has no usable MediaBox.
std::optional<PageInfo> read_page_info(const PdfDocument& document, ObjectId page,
                                       PageNumber number);

} // namespace veltrine::inspector
