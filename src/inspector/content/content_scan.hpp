// The two passes over a page's content: the interpreter, which records
// colours, colour spaces, images and fonts, and the painted-path pass, which
// records where each colour is painted. Both follow forms to the same depth.
#pragma once

#include "content/painted_paths.hpp"
#include "graphics/resources.hpp"
#include "graphics/transform.hpp"
#include "inventory.hpp"
#include "pdf/pdf_document.hpp"

#include <cstddef>
#include <optional>
#include <string_view>

namespace veltrine::inspector {

// Content of this depth or deeper is not scanned: at most nine levels of
// nested forms are followed below the page.
inline constexpr unsigned content_depth_limit = 10;

// Decoded form content scanned per page and pass, each form drawn counting at
// least form_minimum_charge bytes. The depth limit alone does not bound the
// work: a form drawn n times by a form drawn n times ... costs n^9 scans.
inline constexpr std::size_t form_content_budget = 268'435'456;
inline constexpr std::size_t form_minimum_charge = 1024;

// The interpreter pass alone.
void scan_content(const PdfDocument& document, std::string_view content,
                  const ResourceChain& resources, PageNumber page, unsigned depth,
                  std::optional<Transform> transform, double user_unit, Inventory& inventory);

// The painted-path pass alone.
void scan_painted_paths(const PdfDocument& document, std::string_view content,
                        const ResourceChain& resources, PageNumber page, unsigned depth,
                        GraphicsState state, double user_unit, Inventory& inventory);

// Both passes in one walk over the content, recording exactly what
// scan_content followed by scan_painted_paths would: the passes write
// separate records, so interleaving them changes nothing, while the content
// and every form in it are decoded and split into operations once.
void scan_page_content(const PdfDocument& document, std::string_view content,
                       const ResourceChain& resources, PageNumber page, double user_unit,
                       Inventory& inventory);

} // namespace veltrine::inspector
