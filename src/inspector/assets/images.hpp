// Image placements.
#pragma once

#include "graphics/inline_image_dictionary.hpp"
#include "graphics/resources.hpp"
#include "graphics/transform.hpp"
#include "inventory.hpp"
#include "pdf/pdf_document.hpp"
#include "pdf/pdf_object.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace veltrine::inspector {

// At most this many placements per document: forms drawn many times over can
// place one image millions of times, and each record costs memory and report
// text. Past it, placements are counted as a limitation instead; their
// colour spaces are still inventoried.
inline constexpr std::size_t image_record_limit = 100'000;

// Appends one placement of an image XObject drawn as `xobject_name` under
// `transform` (nothing when the position is unknown).
void record_image(const PdfDocument& document, const std::string& xobject_name, PdfObject image,
                  const ResourceChain& resources, const std::optional<Transform>& transform,
                  double user_unit, PageNumber page, Inventory& inventory);

// Appends one placement of an inline image under `transform`, named
// "Inline image N" with N counting the page's inline images in content order.
void record_inline_image(const PdfDocument& document, const InlineImageDictionary& image,
                         const ResourceChain& resources, const std::optional<Transform>& transform,
                         double user_unit, PageNumber page, Inventory& inventory);

} // namespace veltrine::inspector
