// Between the page's default user space and the pixels of its render, which
// shows the rendered area turned by the page's rotation.
#pragma once

#include <veltrine/separations/page_separations.hpp>

#include <cstddef>

namespace veltrine::separations {

// Pixels [x0, x1) × [y0, y1), rows counted from the top.
struct PixelRect {
    std::size_t x0 = 0;
    std::size_t y0 = 0;
    std::size_t x1 = 0;
    std::size_t y1 = 0;

    [[nodiscard]] std::size_t area() const { return (x1 - x0) * (y1 - y0); }
};

class PageMapping {
public:
    // `rotation` is 0, 90, 180 or 270 (clockwise, as the page's Rotate).
    PageMapping(const PointRect& rendered, int rotation, std::size_t width, std::size_t height);

    // The pixels a rectangle covers, rounded to the nearest pixel edges and
    // clipped to the render.
    [[nodiscard]] PixelRect to_pixels(const PointRect& rect) const;
    [[nodiscard]] PointRect to_points(const PixelRect& pixels) const;
    // The area of one pixel in square millimetres.
    [[nodiscard]] double pixel_area_mm2() const;

private:
    PointRect rendered_;
    int rotation_;
    std::size_t width_;
    std::size_t height_;
    double across_; // pixels per point, left to right as shown
    double down_;   // pixels per point, top to bottom as shown
};

} // namespace veltrine::separations
