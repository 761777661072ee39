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

std::vector<PlateFigures> plate_figures(const SeparatedPage& plates, const PixelRect& box,
                                        const InkSettings& settings) {
    std::vector<PlateFigures> figures;
    const std::uint64_t pixels = box.area();
    for (const PlateRaster& plate : plates.plates) {
        // The film is read as it stands: its paper (255 less the ink) is
        // summed, the pixels without ink counted and the lightest kept.
        std::uint64_t paper = 0;
        std::uint64_t bare = 0;
        std::uint8_t least = 255;
        for (std::size_t y = box.y0; y < box.y1; ++y) {
            // A row's sums fit 32 bits and its loop has no branch, so the
            // compiler works on many pixels at once.
            const std::uint8_t* row = plate.film.data() + y * plates.width;
            std::uint32_t row_paper = 0;
            std::uint32_t row_bare = 0;
            std::uint8_t row_least = 255;
            for (std::size_t x = box.x0; x < box.x1; ++x) {
                row_paper += row[x];
                row_bare += static_cast<std::uint32_t>(row[x] == 255);
                row_least = std::min(row_least, row[x]);
            }
            paper += row_paper;
            bare += row_bare;
            least = std::min(least, row_least);
        }
        const std::uint64_t sum = 255 * pixels - paper;
        const std::uint64_t inked = pixels - bare;
        const auto most = static_cast<std::uint8_t>(255 - least);
        figures.push_back(PlateFigures{
            .name = plate.name,
            .kind = plate.kind,
            .cmyk = plate.cmyk,
            .coverage_percent = percent_of_full_ink(sum, pixels),
            .inked_area_percent =
                pixels == 0 ? 0.0
                            : static_cast<double>(inked) * 100.0 / static_cast<double>(pixels),
            .max_percent = percent_of_full_ink(most, 1),
            .in_total_ink = !is_non_ink_plate(plate.name, settings.non_ink_names),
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
    // Over the limit when total / 255 × 100 > limit: the total is a whole
    // number, so above the largest whole number the limit allows (none
    // allowed, -1, for a limit below zero).
    const double threshold = settings.max_percent * 255.0 / 100.0;
    const std::int32_t allowed =
        threshold < 0.0
            ? -1
            : static_cast<std::int32_t>(std::min(std::floor(threshold + 1e-9), 65535.0));
    // Row by row, so that a page's totals never need memory of their own;
    // the mask of over-limit pixels is made only for a page that has some.
    // Each film's paper is taken from full ink on every counted plate: at
    // most 64 plates of 255, so a total fits 16 bits.
    std::vector<std::uint16_t> total(plates.width);
    const auto full = static_cast<std::uint16_t>(255 * counted.size());
    const auto total_of_row = [&](std::size_t y) {
        const std::size_t start = y * plates.width;
        std::fill(total.begin(), total.end(), full);
        for (const PlateRaster* plate : counted) {
            const std::uint8_t* film = plate->film.data() + start;
            std::uint16_t* sum = total.data();
            for (std::size_t x = 0; x < plates.width; ++x) {
                sum[x] = static_cast<std::uint16_t>(sum[x] - film[x]);
            }
        }
    };
    const auto over = [&](std::uint16_t value) {
        return static_cast<std::int32_t>(value) > allowed;
    };
    std::uint16_t most = 0;
    std::uint64_t over_in_box = 0;
    bool any_over = false;
    for (std::size_t y = 0; y < plates.height; ++y) {
        total_of_row(y);
        std::uint16_t row_most = 0;
        for (const std::uint16_t value : total) {
            row_most = value > row_most ? value : row_most;
        }
        most = std::max(most, row_most);
        if (!over(row_most)) {
            continue;
        }
        any_over = true;
        if (y >= box.y0 && y < box.y1) {
            std::uint32_t box_over = 0;
            for (std::size_t x = box.x0; x < box.x1; ++x) {
                box_over += static_cast<std::uint32_t>(over(total[x]));
            }
            over_in_box += box_over;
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
    if (!any_over) {
        return figures;
    }
    std::vector<std::uint8_t> mask(plates.width * plates.height, 0);
    for (std::size_t y = 0; y < plates.height; ++y) {
        total_of_row(y);
        std::uint8_t* marks = mask.data() + y * plates.width;
        for (std::size_t x = 0; x < plates.width; ++x) {
            marks[x] = static_cast<std::uint8_t>(over(total[x]));
        }
    }
    const MaskRegions regions = mask_regions(mask, plates.width, plates.height, cell, min_pixels);
    for (const PixelRect& rect : regions.rectangles) {
        figures.over_limit_regions.push_back(mapping.to_points(rect));
    }
    return figures;
}

} // namespace veltrine::separations
