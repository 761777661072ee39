// One page's plates from one run of Ghostscript.
#pragma once

#include <veltrine/separations/plate_raster.hpp>
#include <veltrine/separations/render_limits.hpp>

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace veltrine::separations {

struct PlateRender {
    std::string program;      // Ghostscript's absolute path
    int file_descriptor = -1; // the PDF, open for reading
    std::size_t page = 1;
    unsigned dpi = 150;           // the resolution of the plates
    std::size_t oversampling = 2; // rendered at dpi × this, averaged down
    bool bleed_box = false;       // the page has a bleed box to render
    double width_pt = 0;          // the rendered area as shown, in points
    double height_pt = 0;
    std::string_view icc_profile; // the output profile's bytes; empty for Ghostscript's own
};

// Runs Ghostscript once within `limits`. The error is one sentence.
std::expected<SeparatedPage, std::string> render_plates(const PlateRender& render,
                                                        const RenderLimits& limits);

} // namespace veltrine::separations
