#include "page_geometry.hpp"

#include "page_tree.hpp"
#include "pdf/pdf_values.hpp"

#include <cmath>

namespace veltrine::inspector {

namespace {

constexpr double points_per_inch = 72.0;
constexpr double millimetres_per_inch = 25.4;
constexpr double default_user_unit = 1.0;

double points_to_mm(double points) {
    return points * millimetres_per_inch / points_per_inch;
}

} // namespace

double page_user_unit(const PdfDocument& document, ObjectId page) {
    auto value = inherited(document, page, "/UserUnit");
    const auto unit = value ? number_value(*value) : std::nullopt;
    if (unit && *unit > 0.0 && std::isfinite(*unit)) {
        return *unit;
    }
    return default_user_unit;
}

std::int64_t page_rotation(const PdfDocument& document, ObjectId page) {
    auto value = inherited(document, page, "/Rotate");
    const auto angle = value ? integer_value(*value) : std::nullopt;
    if (!angle) {
        return 0;
    }
    std::int64_t rotation = *angle % 360;
    if (rotation < 0) {
        rotation += 360;
    }
    return rotation;
}

BleedMargins bleed_margins(const PdfBox& trim, const PdfBox& bleed) {
    return BleedMargins{
        .left_mm = points_to_mm(trim.x - bleed.x),
        .right_mm = points_to_mm((bleed.x + bleed.width - trim.x) - trim.width),
        .top_mm = points_to_mm((bleed.y + bleed.height - trim.y) - trim.height),
        .bottom_mm = points_to_mm(trim.y - bleed.y),
    };
}

std::optional<PageInfo> read_page_info(const PdfDocument& document, ObjectId page,
                                       PageNumber number) {
    PageInfo info;
    info.number = number;
    info.user_unit = page_user_unit(document, page);
    const auto media_box = read_box(document, page, "/MediaBox", info.user_unit);
    if (!media_box) {
        return std::nullopt;
    }
    info.media_box = *media_box;
    info.crop_box = read_box(document, page, "/CropBox", info.user_unit).value_or(*media_box);
    info.trim_box = read_box(document, page, "/TrimBox", info.user_unit);
    info.bleed_box = read_box(document, page, "/BleedBox", info.user_unit);
    info.art_box = read_box(document, page, "/ArtBox", info.user_unit);
    info.rotation = page_rotation(document, page);
    if (info.trim_box && info.bleed_box) {
        info.bleed_margins = bleed_margins(*info.trim_box, *info.bleed_box);
    }
    return info;
}

} // namespace veltrine::inspector
