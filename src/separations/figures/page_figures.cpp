#include "figures/page_figures.hpp"

#include "figures/ink_regions.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace veltrine::separations {

namespace {

// Regions are gathered on a grid of cells about a millimetre wide: fine
// enough to outline a headline, coarse enough to keep a page's list short.
constexpr double region_cell_mm = 1.0;

double percent_of_full_ink(std::uint64_t ink, std::uint64_t pixels) {
    return pixels == 0 ? 0.0
                       : static_cast<double>(ink) * 100.0 / (255.0 * static_cast<double>(pixels));
}

} // namespace

std::vector<PlateFigures> plate_figures(const SeparatedPage& plates, const PixelRect& box) {
    std::vector<PlateFigures> figures;
    const std::uint64_t pixels = box.area();
    for (const PlateRaster& plate : plates.plates) {
        std::uint64_t sum = 0;
        std::uint64_t inked = 0;
        std::uint8_t most = 0;
        for (std::size_t y = box.y0; y < box.y1; ++y) {
            const std::uint8_t* row = plate.ink.data() + y * plates.width;
            for (std::size_t x = box.x0; x < box.x1; ++x) {
                sum += row[x];
                inked += row[x] != 0 ? 1U : 0U;
                most = std::max(most, row[x]);
            }
        }
        figures.push_back(PlateFigures{
            .name = plate.name,
            .kind = plate.kind,
            .cmyk = plate.cmyk,
            .coverage_percent = percent_of_full_ink(sum, pixels),
            .inked_area_percent =
                pixels == 0 ? 0.0
                            : static_cast<double>(inked) * 100.0 / static_cast<double>(pixels),
            .max_percent = percent_of_full_ink(most, 1),
        });
    }
    return figures;
}

TotalInkFigures total_ink_figures(const SeparatedPage& plates, const PageMapping& mapping,
                                  const PixelRect& box, const InkSettings& settings) {
    TotalInkFigures figures;
    figures.limit_percent = settings.max_percent;
    std::vector<const PlateRaster*> counted;
    for (const PlateRaster& plate : plates.plates) {
        if (!is_non_ink_plate(plate.name, settings.non_ink_names)) {
            counted.push_back(&plate);
        }
    }
    const std::size_t pixels = plates.width * plates.height;
    std::vector<std::uint16_t> total(pixels, 0);
    for (const PlateRaster* plate : counted) {
        for (std::size_t index = 0; index < pixels; ++index) {
            total[index] = static_cast<std::uint16_t>(total[index] + plate->ink[index]);
        }
    }
    // Over the limit when total / 255 × 100 > limit.
    const double threshold = settings.max_percent * 255.0 / 100.0;
    std::vector<std::uint8_t> over(pixels, 0);
    std::uint16_t most = 0;
    std::uint64_t over_in_box = 0;
    for (std::size_t y = 0; y < plates.height; ++y) {
        for (std::size_t x = 0; x < plates.width; ++x) {
            const std::size_t index = y * plates.width + x;
            most = std::max(most, total[index]);
            if (static_cast<double>(total[index]) > threshold + 1e-9) {
                over[index] = 1;
                if (x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1) {
                    ++over_in_box;
                }
            }
        }
    }
    figures.max_percent = percent_of_full_ink(most, 1);
    figures.over_limit_area_percent = box.area() == 0 ? 0.0
                                                      : static_cast<double>(over_in_box) * 100.0 /
                                                            static_cast<double>(box.area());
    const double pixel_mm2 = mapping.pixel_area_mm2();
    const auto cell = static_cast<std::size_t>(
        std::max(1.0, std::round(region_cell_mm / std::sqrt(std::max(pixel_mm2, 1e-12)))));
    const auto min_pixels = static_cast<std::size_t>(
        std::max(1.0, std::ceil(settings.min_area_mm2 / std::max(pixel_mm2, 1e-12))));
    const MaskRegions regions = mask_regions(over, plates.width, plates.height, cell, min_pixels);
    for (const PixelRect& rect : regions.rectangles) {
        figures.over_limit_regions.push_back(mapping.to_points(rect));
    }
    return figures;
}

} // namespace veltrine::separations
