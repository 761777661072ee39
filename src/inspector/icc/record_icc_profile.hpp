// ICC profiles met on pages, and the output intents of the catalog.
#pragma once

#include "inventory.hpp"
#include "pdf/pdf_document.hpp"

#include <veltrine/inspector/report.hpp>

#include <qpdf/QPDFObjectHandle.hh>

#include <string>
#include <vector>

namespace veltrine::inspector {

// Records that `profile` (a stream or a reference to one) is used under
// `role` on `page`.
void record_icc_profile(const PdfDocument& document, QPDFObjectHandle profile,
                        const std::string& role, PageNumber page, Inventory& inventory);

// The catalog's output intents in array order.
std::vector<OutputIntent> output_intents(const PdfDocument& document, Inventory& inventory);

} // namespace veltrine::inspector
