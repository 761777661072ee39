// Page attributes and resources found along the page tree.
#pragma once

#include "pdf/object_id.hpp"
#include "pdf/pdf_document.hpp"
#include "pdf/pdf_object.hpp"

#include <veltrine/inspector/report.hpp>

#include <optional>
#include <string>
#include <vector>

namespace veltrine::inspector {

// At most this many nodes are visited from a page upwards, the page included.
inline constexpr int ancestor_walk_limit = 32;

// Keys are written as the object model holds them, with the slash: "/Rotate".

// The value of `key` on the page or the nearest ancestor that has it, with
// references followed. A cycle, a broken link or the walk limit ends the
// search with nothing.
std::optional<PdfObject> inherited(const PdfDocument& document, ObjectId page,
                                   const std::string& key);

// A page box in points times the user unit, exactly as written: corners are
// not reordered and the box is not clipped to another.
std::optional<PdfBox> read_box(const PdfDocument& document, ObjectId page, const std::string& key,
                               double user_unit);

// The "Resources" dictionaries of the page and its ancestors, nearest first.
std::vector<PdfObject> resource_chain(const PdfDocument& document, ObjectId page);

} // namespace veltrine::inspector
