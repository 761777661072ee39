#include "annotations/printing_annotations.hpp"

#include "pdf/pdf_values.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace veltrine::inspector {

namespace {

constexpr std::int64_t hidden_flag = 2;
constexpr std::int64_t print_flag = 4;

// The rectangle with its lower-left corner first and a positive size.
std::optional<PdfBox> normalised_rect(QPDFObjectHandle annotation) {
    auto rect = dict_value(annotation, "/Rect");
    if (!rect || !rect->isArray() || rect->getArrayNItems() != 4) {
        return std::nullopt;
    }
    double values[4] = {};
    for (int index = 0; index < 4; ++index) {
        auto item = resolve(rect->getArrayItem(index));
        auto value = item ? number_value(*item) : std::nullopt;
        if (!value || !std::isfinite(*value)) {
            return std::nullopt;
        }
        values[index] = *value;
    }
    const double left = std::min(values[0], values[2]);
    const double bottom = std::min(values[1], values[3]);
    const PdfBox box{.x = left,
                     .y = bottom,
                     .width = std::max(values[0], values[2]) - left,
                     .height = std::max(values[1], values[3]) - bottom};
    if (!std::isfinite(box.width) || !std::isfinite(box.height)) {
        return std::nullopt;
    }
    return box;
}

// The appearance the annotation prints with: the normal appearance of /AP,
// or, when that is a dictionary of states, the state /AS names.
std::optional<QPDFObjectHandle> normal_appearance(QPDFObjectHandle annotation) {
    auto appearances = dict_value(annotation, "/AP");
    if (!appearances || !appearances->isDictionary()) {
        return std::nullopt;
    }
    auto normal = dict_value(*appearances, "/N");
    if (!normal) {
        return std::nullopt;
    }
    if (normal->isStream()) {
        return normal;
    }
    if (!normal->isDictionary()) {
        return std::nullopt;
    }
    auto state_object = dict_value(annotation, "/AS");
    const auto state = state_object ? name(*state_object) : std::nullopt;
    if (!state) {
        return std::nullopt;
    }
    auto chosen = dict_value(*normal, "/" + *state);
    if (!chosen || !chosen->isStream()) {
        return std::nullopt;
    }
    return chosen;
}

// Whether an appearance form can put marks on paper: its bounding box has an
// area.
bool has_area(QPDFObjectHandle form) {
    auto bbox = dict_value(form.getDict(), "/BBox");
    if (!bbox || !bbox->isArray() || bbox->getArrayNItems() != 4) {
        return false;
    }
    double values[4] = {};
    for (int index = 0; index < 4; ++index) {
        auto item = resolve(bbox->getArrayItem(index));
        auto value = item ? number_value(*item) : std::nullopt;
        if (!value || !std::isfinite(*value)) {
            return false;
        }
        values[index] = *value;
    }
    return values[0] != values[2] && values[1] != values[3];
}

} // namespace

void record_printing_annotations(const PdfDocument& document, ObjectId page, PageNumber number,
                                 Inventory& inventory) {
    const auto page_dictionary = document.fetch_dictionary(page);
    auto annotations = page_dictionary ? dict_value(*page_dictionary, "/Annots") : std::nullopt;
    if (!annotations || !annotations->isArray()) {
        return;
    }
    const int count = annotations->getArrayNItems();
    for (int index = 0; index < count; ++index) {
        if (inventory.annotations_examined >= annotation_examine_limit) {
            inventory.limitations.insert(
                "Annotations exceed the 1,000,000-annotation inspection limit; some printing "
                "annotations are not listed.");
            return;
        }
        ++inventory.annotations_examined;
        auto annotation = resolve(annotations->getArrayItem(index));
        if (!annotation || !annotation->isDictionary()) {
            continue;
        }
        const auto flags_object = dict_value(*annotation, "/F");
        const std::int64_t flags =
            flags_object ? integer_value(*flags_object).value_or(0) : std::int64_t{0};
        if ((flags & print_flag) == 0 || (flags & hidden_flag) != 0) {
            continue;
        }
        const auto subtype_object = dict_value(*annotation, "/Subtype");
        const auto subtype = subtype_object ? name(*subtype_object) : std::nullopt;
        if (!subtype || *subtype == "Popup") {
            continue;
        }
        // Without an appearance nothing is drawn: a Link with no border, a
        // field a viewer would have to build its look for.
        const auto appearance = normal_appearance(*annotation);
        if (!appearance || !has_area(*appearance)) {
            continue;
        }
        const auto rect = normalised_rect(*annotation);
        if (!rect) {
            continue;
        }
        if (inventory.printing_annotations.size() >= printing_annotation_limit) {
            inventory.limitations.insert(
                "Printing annotations exceed the 10,000-annotation inspection limit.");
            return;
        }
        inventory.printing_annotations.push_back({.page = number, .kind = *subtype, .bbox = *rect});
    }
}

} // namespace veltrine::inspector
