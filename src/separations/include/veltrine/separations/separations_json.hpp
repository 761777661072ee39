// A page's separations as one compact JSON object.
#pragma once

#include <veltrine/separations/separations_engine.hpp>

#include <string>
#include <string_view>

namespace veltrine::separations {

// {"file", "page", "dpi", "box": {"name", "x", "y", "width", "height"},
//  "colour_profile", "plates": [{"name", "kind", "cmyk", "coverage_percent",
//  "inked_area_percent", "max_percent"}], "total_ink": {"max_percent",
//  "limit_percent", "over_limit_area_percent", "over_limit_regions": [{"x",
//  "y", "width", "height"}]}}; percentages to a hundredth, CMYK equivalents
// (0–100) to a tenth, points to a hundredth.
std::string separations_to_json(std::string_view file, const PageSeparations& page);

} // namespace veltrine::separations
