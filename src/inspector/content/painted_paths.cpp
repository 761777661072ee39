/*
 * Tracks colours, line width and overprint through a content level and records where paths are
 * painted. PaintedPathScanner::handle updates state_ for state operators and widens bounds_ for
 * path operators; a painting operator sends both through record_path into the inventory and then
 * empties the bounds. Points are transformed as they arrive, so the transform in force at that
 * moment counts, not the one at painting time. Saving, restoring and concatenating have no case in
 * handle.
 */
#include "content/painted_paths.hpp"

#include "colors/color_inventory.hpp"
#include "pdf/pdf_values.hpp"

#include <algorithm>
#include <cmath>

namespace veltrine::inspector {

namespace {

// The figure in this text is written out by hand and has to agree with painted_record_limit, as
// does the one below.
constexpr std::string_view region_limit_message =
    "Vector color locations exceed the 5,000-region display limit.";
constexpr std::string_view spot_path_limit_message =
    "Spot-path locations exceed the 5,000-path display limit.";

// The number of tints set here matters later, because set_tints reads exactly as many operands as
// a process selection holds. Any other name, a pattern space included, gives an unknown paint, for
// which nothing is recorded.
PaintSelection device_selection(std::string_view space_name) {
    if (space_name == "DeviceRGB") {
        return ProcessPaint{"RGB", {0.0, 0.0, 0.0}};
    }
    if (space_name == "DeviceCMYK") {
        return ProcessPaint{"CMYK", {0.0, 0.0, 0.0, 0.0}};
    }
    if (space_name == "DeviceGray") {
        return ProcessPaint{"Gray", {0.0}};
    }
    return UnknownPaint{};
}

// The stroke width in points when the transform scales both axes alike.
std::optional<double> stroke_width_points(const GraphicsState& state, double user_unit) {
    if (!state.transform) {
        return std::nullopt;
    }
    const Transform& t = *state.transform;
    // These are the lengths of the transformed unit vectors, so rotation does not matter: a = 0, b
    // = 2, c = -2, d = 0 gives 2 for both axes.
    const double sx = std::hypot(t.a, t.b);
    const double sy = std::hypot(t.c, t.d);
    // The scales must be positive for the division below, and the negated comparisons would turn
    // away a NaN as well.
    if (!std::isfinite(sx) || !std::isfinite(sy) || !(sx > 0.0) || !(sy > 0.0)) {
        return std::nullopt;
    }
    // A difference under one percent counts as alike: 2.00 and 2.01 pass with about 0.005, while
    // 2.0 and 2.1 fail with about 0.048. With unlike scales the line's width would depend on its
    // direction.
    if (!(std::fabs(sx - sy) / std::max(sx, sy) < 0.01)) {
        return std::nullopt;
    }
    // With both scales 2, a line width of 0.5 and a user unit of 1, the result is 1 point.
    return user_unit * (((sx + sy) * 0.5) * state.line_width);
}

// A process paint adds one colour region, while a spot paint adds one path for each ink that is
// really laid down. At the limit the entry is dropped and the inventory notes the limitation.
void record_entry(const PaintSelection& selection, std::string_view paint, bool overprint,
                  const PdfBox& box, const std::optional<double>& line_width, PageNumber page,
                  Inventory& inventory) {
    if (const auto* process = std::get_if<ProcessPaint>(&selection)) {
        if (inventory.color_regions.size() >= painted_record_limit) {
            inventory.limitations.emplace(region_limit_message);
            return;
        }
        inventory.color_regions.push_back(ColorRegion{.page = page,
                                                      .space = process->space,
                                                      .components = process->tints,
                                                      .paint = std::string(paint),
                                                      .bbox = box,
                                                      .line_width_pt = line_width,
                                                      .overprint = overprint});
        return;
    }
    const auto* spot = std::get_if<SpotPaint>(&selection);
    if (spot == nullptr) {
        return;
    }
    // The tints can be fewer than the inks after set_tints, so an ink without a tint counts as
    // unpainted. With inks Gold and White and tints 0.5 and 0, only Gold is recorded. "All" and
    // "None" are reserved colorant names, not inks of their own.
    for (std::size_t index = 0; index < spot->inks.size(); ++index) {
        const std::string& ink = spot->inks[index];
        if (index >= spot->tints.size() || !(spot->tints[index] > 0.0) || ink == "All" ||
            ink == "None") {
            continue;
        }
        if (inventory.spot_paths.size() >= painted_record_limit) {
            inventory.limitations.emplace(spot_path_limit_message);
            continue;
        }
        inventory.spot_paths.push_back(SpotPath{.page = page,
                                                .ink = ink,
                                                .paint = std::string(paint),
                                                .bbox = box,
                                                .line_width_pt = line_width,
                                                .overprint = overprint,
                                                .tint = spot->tints[index]});
    }
}

} // namespace

void PathBounds::add(const Transform& transform, double x, double y) {
    const auto [page_x, page_y] = transform.apply(x, y);
    // One infinite or NaN coordinate would spoil the whole box, so such a point is left out.
    if (!std::isfinite(page_x) || !std::isfinite(page_y)) {
        return;
    }
    // The first point sets all four edges; starting from zero would stretch every box to the page
    // origin.
    if (!has_points) {
        min_x = max_x = page_x;
        min_y = max_y = page_y;
        has_points = true;
        return;
    }
    min_x = std::min(min_x, page_x);
    max_x = std::max(max_x, page_x);
    min_y = std::min(min_y, page_y);
    max_y = std::max(max_y, page_y);
}

// Needs at least as many numbers as the space has components and ignores operands beyond them.
// Failure gives an unknown paint, so the previous colour is not recorded for paths that follow a
// malformed operator.
PaintSelection process_selection(std::span<const ContentOperand> operands, std::string_view space) {
    const std::size_t count = space == "RGB" ? 3 : space == "CMYK" ? 4 : 1;
    if (operands.size() < count) {
        return UnknownPaint{};
    }
    ProcessPaint paint{std::string(space), {}};
    paint.tints.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        const auto value = number_value(operands[index]);
        if (!value) {
            return UnknownPaint{};
        }
        paint.tints.push_back(*value);
    }
    return paint;
}

// Reduces a colour space object to what can be recorded: a device space given by name, or the inks
// of a Separation or DeviceN array. Other array families, such as ICCBased, become an unknown
// paint.
PaintSelection paint_selection(PdfObject space) {
    auto value = resolve(space);
    if (!value) {
        return UnknownPaint{};
    }
    if (const auto space_name = name(*value)) {
        return device_selection(*space_name);
    }
    if (!value->isArray() || value->getArrayNItems() < 2) {
        return UnknownPaint{};
    }
    const auto family = name(value->getArrayItem(0));
    if (family == "DeviceN") {
        auto colorants = resolve(value->getArrayItem(1));
        // The colorant count comes from the document, so it is bounded before any name is
        // collected.
        if (!colorants || !colorants->isArray() ||
            colorants->getArrayNItems() > devicen_colorant_limit) {
            return UnknownPaint{};
        }
        SpotPaint spot;
        for (int index = 0; index < colorants->getArrayNItems(); ++index) {
            if (auto ink = name(colorants->getArrayItem(index))) {
                spot.inks.push_back(std::move(*ink));
            }
        }
        if (spot.inks.empty()) {
            return UnknownPaint{};
        }
        spot.tints.assign(spot.inks.size(), 0.0);
        return spot;
    }
    if (family == "Separation") {
        const auto colorant = resolve(value->getArrayItem(1));
        if (auto ink = colorant ? name(*colorant) : std::nullopt) {
            return SpotPaint{{std::move(*ink)}, {0.0}};
        }
    }
    return UnknownPaint{};
}

// Changes the amounts and keeps the space or inks chosen earlier; an unknown paint stays unknown
// whatever the operands are.
void set_tints(PaintSelection& selection, std::span<const ContentOperand> operands) {
    if (auto* process = std::get_if<ProcessPaint>(&selection)) {
        const std::size_t count = process->tints.size();
        if (operands.size() < count) {
            return;
        }
        // The new tints are collected apart, so a bad operand in the middle leaves the previous
        // colour whole instead of half replaced.
        std::vector<double> tints;
        tints.reserve(count);
        for (std::size_t index = 0; index < count; ++index) {
            const auto value = number_value(operands[index]);
            if (!value) {
                return;
            }
            tints.push_back(*value);
        }
        process->tints = std::move(tints);
    } else if (auto* spot = std::get_if<SpotPaint>(&selection)) {
        // The count is taken from the inks, not from the current tints, so a short operand list
        // does not limit later ones. Three inks with two operands leave two tints, and the next
        // call with three operands restores the third.
        const std::size_t count = std::min(spot->inks.size(), operands.size());
        spot->tints.resize(count);
        for (std::size_t index = 0; index < count; ++index) {
            spot->tints[index] = number_value(operands[index]).value_or(0.0);
        }
    }
}

// Expects exactly k coordinate pairs and otherwise adds nothing. Curve control points are added
// like end points: a Bezier curve stays within the hull of its control points, so the box holds
// the curve but may be larger than it.
void add_path_points(PathBounds& bounds, const std::optional<Transform>& transform,
                     std::span<const ContentOperand> operands, std::size_t k) {
    if (!transform || operands.size() != 2 * k) {
        return;
    }
    for (std::size_t pair = 0; pair < k; ++pair) {
        const auto x = number_value(operands[2 * pair]);
        const auto y = number_value(operands[2 * pair + 1]);
        // A pair with a value that is not a number is skipped alone; the other pairs still count.
        if (x && y) {
            bounds.add(*transform, *x, *y);
        }
    }
}

void record_path(const GraphicsState& state, const PathBounds& bounds, PageNumber page,
                 bool strokes, bool fills, Inventory& inventory, double user_unit) {
    if (!bounds.has_points) {
        return;
    }
    // The box is written as its lower corner, width and height. Corners (10, 20) and (40, 60) give
    // 10, 20, 30, 40; a horizontal line has height 0. The line width is not added to the box.
    const PdfBox box{bounds.min_x, bounds.min_y, bounds.max_x - bounds.min_x,
                     bounds.max_y - bounds.min_y};
    const std::optional<double> line_width =
        strokes ? stroke_width_points(state, user_unit) : std::nullopt;
    if (strokes) {
        record_entry(state.stroke, "Stroke", state.stroke_overprint, box, line_width, page,
                     inventory);
    }
    if (fills) {
        record_entry(state.fill, "Fill", state.fill_overprint, box, line_width, page, inventory);
    }
}

void PaintedPathScanner::handle(OperatorCode code, const ContentOperation& operation,
                                const ScanContext& context) {
    const auto operands = operation.operands;
    switch (code) {
    case OperatorCode::line_width:
        // A missing, negative or non-finite width leaves the current one in force.
        if (!operands.empty() && operands[0].is_number() && std::isfinite(operands[0].number) &&
            operands[0].number >= 0.0) {
            state_.line_width = operands[0].number;
        }
        break;
    case OperatorCode::graphics_state:
        apply_graphics_state(operation, context);
        break;
    // The plain colour operators replace the whole selection, so they also change the space in
    // which a later "sc" is read.
    case OperatorCode::fill_gray:
        state_.fill = process_selection(operands, "Gray");
        break;
    case OperatorCode::stroke_gray:
        state_.stroke = process_selection(operands, "Gray");
        break;
    case OperatorCode::fill_rgb:
        state_.fill = process_selection(operands, "RGB");
        break;
    case OperatorCode::stroke_rgb:
        state_.stroke = process_selection(operands, "RGB");
        break;
    case OperatorCode::fill_cmyk:
        state_.fill = process_selection(operands, "CMYK");
        break;
    case OperatorCode::stroke_cmyk:
        state_.stroke = process_selection(operands, "CMYK");
        break;
    case OperatorCode::fill_space:
        select_space(state_.fill, operation, context);
        break;
    case OperatorCode::stroke_space:
        select_space(state_.stroke, operation, context);
        break;
    // The operands have no meaning by themselves: the space or inks selected before decide how
    // many are read and what they stand for.
    case OperatorCode::fill_color:
        set_tints(state_.fill, operands);
        break;
    case OperatorCode::stroke_color:
        set_tints(state_.stroke, operands);
        break;
    case OperatorCode::move_or_line:
        add_path_points(bounds_, state_.transform, operands, 1);
        break;
    case OperatorCode::curve_two:
        add_path_points(bounds_, state_.transform, operands, 2);
        break;
    case OperatorCode::curve_three:
        add_path_points(bounds_, state_.transform, operands, 3);
        break;
    case OperatorCode::rectangle:
        // All four corners are needed because the transform may rotate. For a unit square turned
        // by 45 degrees, the corners (0, 0) and (1, 1) both land on x = 0, and those two alone
        // would give a box without width.
        if (state_.transform && operands.size() == 4 &&
            std::ranges::all_of(operands, [](const auto& o) { return o.is_number(); })) {
            const double x = operands[0].number;
            const double y = operands[1].number;
            const double w = operands[2].number;
            const double h = operands[3].number;
            bounds_.add(*state_.transform, x, y);
            bounds_.add(*state_.transform, x + w, y);
            bounds_.add(*state_.transform, x, y + h);
            bounds_.add(*state_.transform, x + w, y + h);
        }
        break;
    case OperatorCode::stroke:
        paint(context, true, false);
        break;
    case OperatorCode::fill:
        paint(context, false, true);
        break;
    case OperatorCode::fill_and_stroke:
        paint(context, true, true);
        break;
    // Ends the path without painting, as after a clipping operator; clearing keeps its points out
    // of the next path's box.
    case OperatorCode::end_path:
        bounds_.clear();
        break;
    default:
        break;
    }
}

void PaintedPathScanner::paint(const ScanContext& context, bool strokes, bool fills) {
    record_path(state_, bounds_, context.page, strokes, fills, context.inventory,
                context.user_unit);
    // Cleared even when nothing was recorded, otherwise the next path's box would also cover this
    // one.
    bounds_.clear();
}

// An entry that is absent or of the wrong type leaves its part of the state as it was, so one
// dictionary can change the overprint flags and another only the line width.
void PaintedPathScanner::apply_graphics_state(const ContentOperation& operation,
                                              const ScanContext& context) {
    const ContentOperand* operand = name_operand(operation.operands);
    if (operand == nullptr) {
        return;
    }
    std::optional<QPDFObjectHandle> parameters =
        resource(context.resources, "/ExtGState", operand->text);
    if (!parameters || !parameters->isDictionary()) {
        return;
    }
    if (auto stroke = dict_value(*parameters, "/OP"); stroke && stroke->isBool()) {
        state_.stroke_overprint = stroke->getBoolValue();
    }
    if (auto fill = dict_value(*parameters, "/op"); fill && fill->isBool()) {
        state_.fill_overprint = fill->getBoolValue();
    }
    if (const auto width = dict_value(*parameters, "/LW")) {
        const auto value = number_value(*width);
        // The same range that handle() accepts for the line width operator.
        if (value && std::isfinite(*value) && *value >= 0.0) {
            state_.line_width = *value;
        }
    }
}

void PaintedPathScanner::select_space(PaintSelection& selection, const ContentOperation& operation,
                                      const ScanContext& context) {
    const ContentOperand* operand = name_operand(operation.operands);
    if (operand == nullptr) {
        return;
    }
    // The resources are asked first, so an entry there wins over a device space of the same name.
    if (auto space = resource(context.resources, "/ColorSpace", operand->text)) {
        selection = paint_selection(*space);
    } else {
        // A name that is neither a resource nor a device space gives an unknown paint, which keeps
        // the earlier colour from being recorded for later paths.
        selection = device_selection(operand->text);
    }
}

} // namespace veltrine::inspector
