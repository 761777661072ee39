// The figures of one page's separations, as the core reports them.
#pragma once

#include <veltrine/inspector/report.hpp>
#include <veltrine/separations/plate_raster.hpp>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace veltrine::separations {

// A rectangle in the page's default user space, in PDF points: the report's
// own box type.
using PointRect = inspector::PdfBox;

struct PlateFigures {
    std::string name;
    PlateKind kind = PlateKind::process;
    std::array<double, 4> cmyk{};
    double coverage_percent = 0.0;   // mean ink over the box's area
    double inked_area_percent = 0.0; // share of the box's pixels with any ink
    double max_percent = 0.0;        // the most ink on any pixel of the box
    // Counted in the total ink: false for a varnish, white, die line or
    // another plate the ink settings name as no ink on paper.
    bool in_total_ink = true;
};

struct TotalInkFigures {
    double max_percent = 0.0; // the most ink on any pixel, bleed included
    double limit_percent = 0.0;
    double over_limit_area_percent = 0.0; // over-limit share of the box's area
    // Where the ink passes the limit, bleed included, each at least the
    // smallest area that counts.
    std::vector<PointRect> over_limit_regions;
};

struct PageFigures {
    std::size_t page = 0; // 1-based
    unsigned dpi = 0;
    std::string box_name; // "TrimBox" or "CropBox": the area the figures cover
    PointRect box;
    PointRect rendered; // the area rendered: the bleed box, or the box itself
    std::vector<PlateFigures> plates;
    TotalInkFigures total_ink;
};

} // namespace veltrine::separations
