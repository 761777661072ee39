// The plates of one rendered page: one 8-bit raster per colorant.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace veltrine::separations {

enum class PlateKind { process, spot };

struct PlateRaster {
    std::string name;
    PlateKind kind = PlateKind::process;
    // The ink's CMYK equivalent, each 0 to 100.
    std::array<double, 4> cmyk{};
    // Row by row from the top, as a film shows the plate: 255 is no ink, 0
    // is full ink. The bytes belong to the page's storage.
    std::span<const std::uint8_t> film;

    // The ink at a pixel: 0 is no ink, 255 is full ink.
    [[nodiscard]] std::uint8_t ink_at(std::size_t index) const {
        return static_cast<std::uint8_t>(255U - film[index]);
    }
};

struct SeparatedPage {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<PlateRaster> plates;
    // What the plates' bytes live in, shared by every copy of the page: the
    // rendered image as it was read, its planes never copied out.
    std::shared_ptr<const void> storage;
    // The memory the storage holds, header and rounding included.
    std::size_t storage_bytes = 0;

    // What keeping the page costs: its plates, or its storage where that is
    // more.
    [[nodiscard]] std::size_t byte_size() const {
        return std::max(width * height * plates.size(), storage_bytes);
    }
};

} // namespace veltrine::separations
