/*
 * Builds transforms from six numbers and combines them. Both readers, one for content operands and
 * one for PDF objects, demand exactly six numeric entries and pass them through the same
 * finiteness check, so neither returns a partly filled or non-finite transform.
 */
#include "content/transform.hpp"

#include "pdf/pdf_values.hpp"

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

std::optional<Transform> Transform::from_objects(std::span<const QPDFObjectHandle> objects) {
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

// The result applies `other` first and this transform second, so the order matters. With this
// scaling by 2 and `other` moving by 10 in x, e becomes 10 * 2 + 0 + 0 = 20; the other way round
// it would be 10.
Transform Transform::concat(const Transform& other) const {
    const Transform& o = other;
    return Transform{o.a * a + o.b * c,       o.a * b + o.b * d,       o.c * a + o.d * c,
                     o.c * b + o.d * d,       o.e * a + o.f * c + e,   o.e * b + o.f * d + f};
}

} // namespace veltrine::inspector
