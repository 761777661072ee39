// The figures of a page worked out from its plates.
#pragma once

#include "figures/page_mapping.hpp"

#include <veltrine/separations/ink_settings.hpp>
#include <veltrine/separations/page_separations.hpp>

#include <vector>

namespace veltrine::separations {

// Per-plate figures over `box` (in pixels of the render).
std::vector<PlateFigures> plate_figures(const SeparatedPage& plates, const PixelRect& box,
                                        const InkSettings& settings);

// Total ink over the whole render against the settings' limit; the area
// share is taken inside `box`.
TotalInkFigures total_ink_figures(const SeparatedPage& plates, const PageMapping& mapping,
                                  const PixelRect& box, const InkSettings& settings);

} // namespace veltrine::separations
