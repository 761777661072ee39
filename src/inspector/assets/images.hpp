// Image placements.
#pragma once

#include "content/resources.hpp"
#include "content/transform.hpp"
#include "inventory.hpp"
#include "pdf/pdf_document.hpp"

#include <qpdf/QPDFObjectHandle.hh>

#include <optional>
#include <string>

namespace veltrine::inspector {

// Appends one placement of an image XObject drawn as `xobject_name` under
// `transform` (nothing when the position is unknown).
void record_image(const PdfDocument& document, const std::string& xobject_name,
                  QPDFObjectHandle image, const ResourceChain& resources,
                  const std::optional<Transform>& transform, double user_unit, PageNumber page,
                  Inventory& inventory);

} // namespace veltrine::inspector
