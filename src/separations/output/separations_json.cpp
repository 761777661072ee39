/*
 * Turns a page's figures into one JSON object in a single forward pass: the page's own facts, then
 * the plates, then the total ink with its regions. The order of calls is the structure of the
 * text, so a key comes directly before its value and each begin is matched by an end at the same
 * level. Measurements pass through one rounding helper on their way out, while names, flags and
 * whole numbers are written as they stand.
 */
#include "json/json_writer.hpp"

#include <veltrine/separations/separations_json.hpp>

#include <cmath>

namespace veltrine::separations {

namespace {

// Rounds to the nearest multiple of `step`, halves away from zero: 12.3456 with 0.01 becomes
// 1234.56, then 1235, then 12.35. The product is still a binary double, so its last bits may
// differ from the decimal.
double rounded(double value, double step) {
    return std::round(value / step) * step;
}

// Adds members to an object the caller has opened and must close, which lets the box put its name
// in the same object ahead of them.
void write_rect(inspector::JsonWriter& json, const PointRect& rect) {
    json.key("x");
    json.number(rounded(rect.x, 0.01));
    json.key("y");
    json.number(rounded(rect.y, 0.01));
    json.key("width");
    json.number(rounded(rect.width, 0.01));
    json.key("height");
    json.number(rounded(rect.height, 0.01));
}

void write_percent(inspector::JsonWriter& json, std::string_view name, double value) {
    json.key(name);
    json.number(rounded(value, 0.01));
}

} // namespace

std::string separations_to_json(std::string_view file, const PageSeparations& page) {
    const PageFigures& figures = page.figures;
    inspector::JsonWriter json(512);
    json.begin_object();
    json.key("file");
    json.string(file);
    json.key("page");
    json.unsigned_integer(figures.page);
    json.key("dpi");
    json.unsigned_integer(figures.dpi);
    json.key("box");
    json.begin_object();
    json.key("name");
    json.string(figures.box_name);
    write_rect(json, figures.box);
    json.end_object();
    json.key("colour_profile");
    json.string(page.colour_profile);
    json.key("plates");
    json.begin_array();
    for (const PlateFigures& plate : figures.plates) {
        json.begin_object();
        json.key("name");
        json.string(plate.name);
        json.key("kind");
        json.string(plate.kind == PlateKind::spot ? "spot" : "process");
        json.key("cmyk");
        json.begin_array();
        // Ink components keep one decimal where the percentages keep two: 33.333 is written as
        // 33.3.
        for (const double component : plate.cmyk) {
            json.number(rounded(component, 0.1));
        }
        json.end_array();
        write_percent(json, "coverage_percent", plate.coverage_percent);
        write_percent(json, "inked_area_percent", plate.inked_area_percent);
        write_percent(json, "max_percent", plate.max_percent);
        json.key("in_total_ink");
        json.boolean(plate.in_total_ink);
        json.end_object();
    }
    json.end_array();
    json.key("total_ink");
    json.begin_object();
    write_percent(json, "max_percent", figures.total_ink.max_percent);
    write_percent(json, "limit_percent", figures.total_ink.limit_percent);
    write_percent(json, "over_limit_area_percent", figures.total_ink.over_limit_area_percent);
    json.key("over_limit_regions");
    json.begin_array();
    for (const PointRect& region : figures.total_ink.over_limit_regions) {
        json.begin_object();
        write_rect(json, region);
        json.end_object();
    }
    json.end_array();
    json.end_object();
    json.end_object();
    return json.take();
}

} // namespace veltrine::separations
