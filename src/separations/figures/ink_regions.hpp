// Outlines of where a mask of pixels is set, as a few rectangles.
#pragma once

#include "figures/page_mapping.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace veltrine::separations {

struct MaskRegions {
    std::vector<PixelRect> rectangles;
    bool truncated = false; // more regions than are listed
};

// Groups the set pixels of a `width` × `height` mask into square cells of
// `cell` pixels, joins touching cells into areas, drops each area with fewer
// than `min_pixels` set pixels, and gives the rest as rectangles: the cells of
// an area merged row by row into runs and runs of equal span stacked, each
// rectangle shrunk to the set pixels inside it.
MaskRegions mask_regions(std::span<const std::uint8_t> mask, std::size_t width,
                         std::size_t height, std::size_t cell, std::size_t min_pixels);

} // namespace veltrine::separations
