/*
 * Converts rectangles between a page's user space, where y grows upward, and the pixels of its
 * render, where rows grow downward and the page may be turned. The constructor settles the turn
 * and both scales once; to_pixels turns and then scales, while to_points divides the scales out
 * and then turns back. Rounding and clipping happen only on the way to pixels, so a round trip
 * gives the pixel-aligned rectangle, not the original.
 */
#include "figures/page_mapping.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace veltrine::separations {

namespace {

constexpr double millimetres_per_point = 25.4 / 72.0;

struct Shown {
    double u; // points from the left as shown
    double v; // points from the top as shown
};

} // namespace

// Adding 360 before the second remainder brings negative angles into range: -90 % 360 is -90,
// which becomes 270.
PageMapping::PageMapping(const PointRect& rendered, int rotation, std::size_t width,
                         std::size_t height)
    : rendered_(rendered), rotation_(((rotation % 360) + 360) % 360), width_(width),
      height_(height) {
    const bool turned = rotation_ == 90 || rotation_ == 270;
    // A quarter turn swaps the sides: an area of 612 by 792 points turned by 90 is shown 792 wide,
    // so 1650 pixels across give 150/72 pixels per point.
    const double shown_width = turned ? rendered.height : rendered.width;
    const double shown_height = turned ? rendered.width : rendered.height;
    across_ = shown_width > 0 ? static_cast<double>(width) / shown_width : 0.0;
    down_ = shown_height > 0 ? static_cast<double>(height) / shown_height : 0.0;
}

PixelRect PageMapping::to_pixels(const PointRect& rect) const {
    const auto shown = [&](double x, double y) {
        const double left = x - rendered_.x;
        const double bottom = y - rendered_.y;
        const double right = rendered_.x + rendered_.width - x;
        const double top = rendered_.y + rendered_.height - y;
        switch (rotation_) {
        case 90:
            return Shown{bottom, left};
        case 180:
            return Shown{right, bottom};
        case 270:
            return Shown{top, right};
        default:
            return Shown{left, top};
        }
    };
    const Shown a = shown(rect.x, rect.y);
    const Shown b = shown(rect.x + rect.width, rect.y + rect.height);
    const auto clip = [](double value, std::size_t limit) {
        // Clamping comes before the cast because a negative double has no defined conversion to
        // size_t. A rectangle wholly outside the render collapses to an empty one on its edge.
        return static_cast<std::size_t>(
            std::clamp(std::round(value), 0.0, static_cast<double>(limit)));
    };
    // Turning can make either corner the left or upper one, so min and max put the edges back in
    // order.
    PixelRect pixels{
        clip(std::min(a.u, b.u) * across_, width_), clip(std::min(a.v, b.v) * down_, height_),
        clip(std::max(a.u, b.u) * across_, width_), clip(std::max(a.v, b.v) * down_, height_)};
    return pixels;
}

PointRect PageMapping::to_points(const PixelRect& pixels) const {
    const double u0 = static_cast<double>(pixels.x0) / across_;
    const double u1 = static_cast<double>(pixels.x1) / across_;
    const double v0 = static_cast<double>(pixels.y0) / down_;
    const double v1 = static_cast<double>(pixels.y1) / down_;
    const double x0 = rendered_.x;
    const double y0 = rendered_.y;
    const double x1 = rendered_.x + rendered_.width;
    const double y1 = rendered_.y + rendered_.height;
    switch (rotation_) {
    case 90: // u runs up from the bottom, v right from the left
        return {x0 + v0, y0 + u0, v1 - v0, u1 - u0};
    case 180:
        // Here u is measured leftward from the right edge, so the larger u1 gives the left side.
        return {x1 - u1, y0 + v0, u1 - u0, v1 - v0};
    case 270:
        return {x1 - v1, y1 - u1, v1 - v0, u1 - u0};
    default:
        return {x0 + u0, y1 - v1, u1 - u0, v1 - v0};
    }
}

double PageMapping::pixel_area_mm2() const {
    if (across_ <= 0 || down_ <= 0) {
        return 0.0;
    }
    return (millimetres_per_point / across_) * (millimetres_per_point / down_);
}

} // namespace veltrine::separations
