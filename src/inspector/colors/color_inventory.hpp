// Colour spaces, spot inks and process colours used by a document.
#pragma once

#include "function_evaluations.hpp"
#include "graphics/content_operand.hpp"
#include "inventory.hpp"
#include "pdf/pdf_document.hpp"
#include "pdf/pdf_object.hpp"

#include <veltrine/inspector/report.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace veltrine::inspector {

// DeviceN spaces with more colorants than this are left out, their inks
// unlisted and their paint unknown: real ones name a handful of inks, and
// content can select one millions of times, each time reading every colorant.
inline constexpr int devicen_colorant_limit = 32;

// At most this many distinct process colours per document: content can set a
// new one every dozen bytes, and each costs memory and report text.
inline constexpr std::size_t color_record_limit = 100'000;

// At most this many colour-space labels per document are taken from names
// that content selects without a resource ("Device..."), which content can
// invent by the million; DeviceGray, DeviceRGB and DeviceCMYK are always
// recorded.
inline constexpr std::size_t color_space_record_limit = 10'000;

// v x 100 rounded half away from zero, saturating; NaN gives 0.
std::int64_t whole_percent(double value);

// Records a process colour set by "g", "rg" or "k" (space "Gray", "RGB" or
// "CMYK") with its display label, such as "C 0% · M 0% · Y 0% · K 100%".
// Answers the entry the page was added to, or null when nothing was recorded
// (a new label past the colour limit adds a limitation instead).
ColorEntry* add_color(std::span<const ContentOperand> operands, std::string_view space,
                      PageNumber page, Inventory& inventory);

// Records a colour space selected by content or declared by an image: its
// label, its spot inks and, for ICC-based spaces, its profile. A DeviceN
// space past the colorant limit adds a limitation instead of its inks.
void inspect_space(const PdfDocument& document, PdfObject space, PageNumber page,
                   Inventory& inventory);

// Alternates whose components differ by no more than this are the same.
inline constexpr double alternate_tolerance = 0.005;

// At most this many further alternates are kept per spot ink.
inline constexpr std::size_t other_alternate_limit = 16;

// Records a spot ink; process colorants and "All"/"None" are no spot inks.
// The first alternate given for a name stays; later ones that differ from it
// (and from one another) are kept as its other alternates.
void add_spot(const std::string& colorant, std::string_view kind, PageNumber page,
              std::optional<SpotAlternate> alternate, Inventory& inventory);

// Whether two alternates are the same colour: the same space, and components
// within alternate_tolerance.
bool same_alternate(const SpotAlternate& a, const SpotAlternate& b);

// The alternate colour of colorant `colorant` of `colorants` in a Separation
// (one colorant) or DeviceN space at full tint, the other colorants at none:
// the space's tint transform evaluated, when its alternate is a device space
// and the transform gives one value per component of it.
std::optional<SpotAlternate> spot_alternate(const PdfDocument& document, PdfObject space,
                                            std::size_t colorant, std::size_t colorants,
                                            FunctionEvaluations& evaluations);

} // namespace veltrine::inspector
