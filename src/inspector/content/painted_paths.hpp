// Where each colour is painted: the painted-path pass's state for one
// content level, and the helpers it is built from.
#pragma once

#include "content/content_tokenizer.hpp"
#include "content/operator_code.hpp"
#include "content/save_stack.hpp"
#include "content/scan_context.hpp"
#include "content/transform.hpp"

#include <qpdf/QPDFObjectHandle.hh>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace veltrine::inspector {

// At most this many records per list and document.
inline constexpr std::size_t painted_record_limit = 5000;

// A colour as far as this pass understands it.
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

// Bounds of the current path in page space.
struct PathBounds {
    double min_x = 0.0;
    double min_y = 0.0;
    double max_x = 0.0;
    double max_y = 0.0;
    bool has_points = false;

    // Maps the point through the transform and widens the bounds; points
    // that land on no finite coordinates are dropped.
    void add(const Transform& transform, double x, double y);
    void clear() { has_points = false; }
};

// The colour of "g", "rg" or "k" operands; Unknown unless the first n are numbers.
PaintSelection process_selection(std::span<const ContentOperand> operands, std::string_view space);

// The colour a colour space selects before any "sc"/"scn": all tints 0.
PaintSelection paint_selection(QPDFObjectHandle space);

// "sc"/"scn": new tints for the current selection.
void set_tints(PaintSelection& selection, std::span<const ContentOperand> operands);

// Adds k points (x, y pairs) to the bounds under a known transform.
void add_path_points(PathBounds& bounds, const std::optional<Transform>& transform,
                     std::span<const ContentOperand> operands, std::size_t k);

// Records the current path as painted by a stroke, a fill or both.
void record_path(const GraphicsState& state, const PathBounds& bounds, PageNumber page,
                 bool strokes, bool fills, Inventory& inventory, double user_unit);

class PaintedPathScanner {
public:
    explicit PaintedPathScanner(GraphicsState state) : state_(std::move(state)) {}

    void handle(OperatorCode code, const ContentOperation& operation, const ScanContext& context);

    [[nodiscard]] const GraphicsState& state() const { return state_; }

private:
    void apply_graphics_state(const ContentOperation& operation, const ScanContext& context);
    void select_space(PaintSelection& selection, const ContentOperation& operation,
                      const ScanContext& context);
    void paint(const ScanContext& context, bool strokes, bool fills);

    GraphicsState state_;
    SaveStack<GraphicsState> stack_;
    PathBounds bounds_;
};

} // namespace veltrine::inspector
