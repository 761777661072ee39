// The first content pass: transforms, colours and colour spaces, images,
// fonts and forms, recorded into the inventory.
#pragma once

#include "content/transform.hpp"
#include "inventory.hpp"
#include "pdf/pdf_document.hpp"

#include <qpdf/QPDFObjectHandle.hh>

#include <optional>
#include <string_view>
#include <vector>

namespace veltrine::inspector {

// Content of this depth or deeper is not scanned: at most nine levels of
// nested forms are followed below the page.
inline constexpr unsigned content_depth_limit = 10;

void scan_content(const PdfDocument& document, std::string_view content,
                  const std::vector<QPDFObjectHandle>& resources, PageNumber page, unsigned depth,
                  std::optional<Transform> transform, double user_unit, Inventory& inventory);

} // namespace veltrine::inspector
