// The plates of one rendered page: one 8-bit ink raster per colorant.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace veltrine::separations {

enum class PlateKind { process, spot };

struct PlateRaster {
    std::string name;
    PlateKind kind = PlateKind::process;
    // The ink's CMYK equivalent, each 0 to 100.
    std::array<double, 4> cmyk{};
    // Row by row from the top: 0 is no ink, 255 is full ink.
    std::vector<std::uint8_t> ink;
};

struct SeparatedPage {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<PlateRaster> plates;

    [[nodiscard]] std::size_t byte_size() const { return width * height * plates.size(); }
};

} // namespace veltrine::separations
