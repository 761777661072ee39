// What "q" saves and "Q" restores, as far as the content passes follow it.
#pragma once

#include "graphics/transform.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace veltrine::inspector {

// A colour as far as the painted-path pass understands it.
struct UnknownPaint {
    friend bool operator==(const UnknownPaint&, const UnknownPaint&) = default;
};
struct ProcessPaint {
    std::string space; // "Gray", "RGB" or "CMYK"
    std::vector<double> tints;
    friend bool operator==(const ProcessPaint&, const ProcessPaint&) = default;
};
struct SpotPaint {
    std::vector<std::string> inks;
    std::vector<double> tints; // tint i belongs to ink i; may be shorter than inks
    friend bool operator==(const SpotPaint&, const SpotPaint&) = default;
};
using PaintSelection = std::variant<UnknownPaint, ProcessPaint, SpotPaint>;

// What "q" saves and "Q" restores.
struct GraphicsState {
    std::optional<Transform> transform = Transform::identity();
    PaintSelection fill = ProcessPaint{"Gray", {0.0}};
    PaintSelection stroke = ProcessPaint{"Gray", {0.0}};
    double line_width = 1.0;
    bool fill_overprint = false;
    bool stroke_overprint = false;
};

} // namespace veltrine::inspector
