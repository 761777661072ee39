/*
 * Builds and combines transforms, and measures what they do to the unit square in which an image
 * is drawn. The two readers accept exactly six finite numbers. The measuring methods give nothing
 * when the result would be meaningless, such as a resolution across a collapsed edge or a box with
 * a non-finite corner.
 */
#include "graphics/transform.hpp"

#include "pdf/pdf_values.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace veltrine::inspector {

namespace {

std::optional<Transform> from_values(const std::array<double, 6>& values) {
    for (const double value : values) {
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
    }
    return Transform{values[0], values[1], values[2], values[3], values[4], values[5]};
}

} // namespace

std::optional<Transform> Transform::from_operands(std::span<const ContentOperand> operands) {
    if (operands.size() != 6) {
        return std::nullopt;
    }
    std::array<double, 6> values{};
    for (std::size_t index = 0; index < 6; ++index) {
        if (!operands[index].is_number()) {
            return std::nullopt;
        }
        values[index] = operands[index].number;
    }
    return from_values(values);
}

std::optional<Transform> Transform::from_objects(std::span<const PdfObject> objects) {
    if (objects.size() != 6) {
        return std::nullopt;
    }
    std::array<double, 6> values{};
    for (std::size_t index = 0; index < 6; ++index) {
        auto value = number_value(objects[index]);
        if (!value) {
            return std::nullopt;
        }
        values[index] = *value;
    }
    return from_values(values);
}

// Points pass through `other` first and then through this transform, as "cm" needs when the
// state's transform is on the left. Scaling by 3 here and moving by 5 in x there gives e = 5 * 3 +
// 0 + 0 = 15.
Transform Transform::concat(const Transform& other) const {
    const Transform& o = other;
    return Transform{o.a * a + o.b * c, o.a * b + o.b * d,     o.c * a + o.d * c,
                     o.c * b + o.d * d, o.e * a + o.f * c + e, o.e * b + o.f * d + f};
}

namespace {

std::optional<double> samples_per_inch(std::int64_t samples, double edge_points) {
    constexpr double minimum_edge_points = 0.0001;
    // The comparison is negated so that NaN is refused too, along with edges too short to divide
    // by.
    if (!(edge_points > minimum_edge_points) || !std::isfinite(edge_points) || samples < 1) {
        return std::nullopt;
    }
    return (static_cast<double>(samples) * 72.0) / edge_points;
}

} // namespace

// The unit square's sides map to (a, b) and (c, d), so their lengths are the drawn edges whatever
// the rotation. With a = 0, b = 144 and a width of 600, a user unit of 1 gives 600 * 72 / 144 =
// 300; a user unit of 2 doubles the edge and gives 150.
std::pair<std::optional<double>, std::optional<double>>
Transform::effective_ppi(std::int64_t width, std::int64_t height, double user_unit) const {
    const double sx = user_unit * std::hypot(a, b);
    const double sy = user_unit * std::hypot(c, d);
    return {samples_per_inch(width, sx), samples_per_inch(height, sy)};
}

// All four corners are needed because rotation or skew can put the extremes on any of them. With a
// = 0, b = 2, c = -3, d = 0 and no offset, the box starts at (-3, 0) and is 3 wide and 2 high.
std::optional<PdfBox> Transform::unit_box() const {
    const std::array<std::pair<double, double>, 4> corners = {apply(0, 0), apply(1, 0), apply(0, 1),
                                                              apply(1, 1)};
    double min_x = corners[0].first;
    double max_x = min_x;
    double min_y = corners[0].second;
    double max_y = min_y;
    for (const auto& [x, y] : corners) {
        if (!std::isfinite(x) || !std::isfinite(y)) {
            return std::nullopt;
        }
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
    }
    return PdfBox{min_x, min_y, max_x - min_x, max_y - min_y};
}

} // namespace veltrine::inspector
