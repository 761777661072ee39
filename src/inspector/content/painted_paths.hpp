// Where each colour is painted: the painted-path pass's state for one
// content level, and the helpers it is built from.
#pragma once

#include "content/content_tokenizer.hpp"
#include "content/operator_code.hpp"
#include "content/scan_context.hpp"
#include "graphics/graphics_state.hpp"
#include "graphics/transform.hpp"
#include "pdf/pdf_object.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace veltrine::inspector {

// At most this many records per list and document.
inline constexpr std::size_t painted_record_limit = 5000;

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
PaintSelection paint_selection(PdfObject space);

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
    // `state` is the level's graphics state (graphics_state_machine.hpp),
    // which this pass sets colours, line width and overprint in.
    explicit PaintedPathScanner(GraphicsState& state) : state_(state) {}

    void handle(OperatorCode code, const ContentOperation& operation, const ScanContext& context);

private:
    void apply_graphics_state(const ContentOperation& operation, const ScanContext& context);
    void select_space(PaintSelection& selection, const ContentOperation& operation,
                      const ScanContext& context);
    void paint(const ScanContext& context, bool strokes, bool fills);

    GraphicsState& state_;
    PathBounds bounds_;
};

} // namespace veltrine::inspector
