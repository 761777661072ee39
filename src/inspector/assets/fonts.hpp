// Fonts selected by text.
#pragma once

#include "inventory.hpp"
#include "pdf/pdf_document.hpp"
#include "pdf/pdf_object.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace veltrine::inspector {

// A base name without its subset tag: "ABCDEF+Helvetica" gives "Helvetica".
std::string without_subset_prefix(std::string name);

// Whether the font program is embedded, looking through a Type 0 font's
// descendant: a font without a descriptor has none, so it is not. Nothing
// for a Type 3 font, which has no font program, and when it cannot be told.
std::optional<bool> font_embedded(PdfObject font);

// The font dictionary's /Subtype without the slash ("Type1", "TrueType",
// "Type0", "Type3", ...), when it names one.
std::optional<std::string> font_subtype(PdfObject font);

// The entry a font is recorded under: base name without subset tag, whether
// it is embedded, and its subtype.
using FontKey = std::tuple<std::string, std::optional<bool>, std::optional<std::string>>;
FontKey font_key(const std::string& resource_name, PdfObject font);

// Adds the page to the font's entry, by base name and embedding.
void record_font(const PdfDocument& document, const std::string& resource_name, PdfObject font,
                 PageNumber page, Inventory& inventory);

} // namespace veltrine::inspector
