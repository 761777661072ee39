// The second content pass: where each colour is painted.
#pragma once

#include "content/transform.hpp"
#include "inventory.hpp"
#include "pdf/pdf_document.hpp"

#include <qpdf/QPDFObjectHandle.hh>

#include <optional>
#include <string>
#include <string_view>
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
    std::vector<double> tints; // tint i belongs to ink i
    friend bool operator==(const SpotPaint&, const SpotPaint&) = default;
};
using PaintSelection = std::variant<UnknownPaint, ProcessPaint, SpotPaint>;

struct GraphicsState {
    std::optional<Transform> transform = Transform::identity();
    PaintSelection fill = ProcessPaint{"Gray", {0.0}};
    PaintSelection stroke = ProcessPaint{"Gray", {0.0}};
    double line_width = 1.0;
    bool fill_overprint = false;
    bool stroke_overprint = false;
};

void scan_painted_paths(const PdfDocument& document, std::string_view content,
                        const std::vector<QPDFObjectHandle>& resources, PageNumber page,
                        unsigned depth, GraphicsState state, double user_unit,
                        Inventory& inventory);

} // namespace veltrine::inspector
