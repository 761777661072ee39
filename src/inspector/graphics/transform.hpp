// A 2-D affine matrix [a b c d e f] in the PDF sense: (x, y) maps to
// (a*x + c*y + e, b*x + d*y + f).
#pragma once

#include "graphics/content_operand.hpp"
#include "pdf/pdf_object.hpp"

#include <veltrine/inspector/report.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace veltrine::inspector {

struct Transform {
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double e = 0.0;
    double f = 0.0;

    static constexpr Transform identity() { return {}; }

    // Six finite numbers, in operand order.
    static std::optional<Transform> from_operands(std::span<const ContentOperand> operands);
    static std::optional<Transform> from_objects(std::span<const PdfObject> objects);

    // The transform that applies `other` first, then this one.
    [[nodiscard]] Transform concat(const Transform& other) const;

    // Samples per inch along each image axis when the unit square carries an
    // image of width x height samples; nothing where an edge has no length.
    [[nodiscard]] std::pair<std::optional<double>, std::optional<double>>
    effective_ppi(std::int64_t width, std::int64_t height, double user_unit) const;

    // Where the unit square lands, in default user space; nothing when a
    // corner is not finite.
    [[nodiscard]] std::optional<PdfBox> unit_box() const;

    [[nodiscard]] std::pair<double, double> apply(double x, double y) const {
        return {a * x + c * y + e, b * x + d * y + f};
    }

    friend bool operator==(const Transform&, const Transform&) = default;
};

} // namespace veltrine::inspector
