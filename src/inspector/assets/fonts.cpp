#include "assets/fonts.hpp"

#include "pdf/pdf_values.hpp"

#include <algorithm>

namespace veltrine::inspector {

std::string without_subset_prefix(std::string name) {
    const std::size_t plus = name.find('+');
    if (plus == 6 &&
        std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; })) {
        name.erase(0, plus + 1);
    }
    return name;
}

std::optional<bool> font_embedded(PdfObject font) {
    // A Type 3 font draws its glyphs with content of its own: there is no
    // font program that could be embedded or left out.
    if (const auto subtype = dict_value(font, "/Subtype"); subtype && name(*subtype) == "Type3") {
        return std::nullopt;
    }
    std::optional<QPDFObjectHandle> descriptor;
    const bool has_descriptor_entry = has_entry(font, "/FontDescriptor");
    if (has_descriptor_entry) {
        descriptor = dict_value(font, "/FontDescriptor");
    }
    if (!descriptor) {
        if (!has_entry(font, "/DescendantFonts")) {
            // No descriptor, so nowhere to hold a font program: a font the
            // reader supplies, such as the standard Helvetica. One whose
            // descriptor is broken may have had one.
            return has_descriptor_entry ? std::nullopt : std::optional(false);
        }
        auto descendants = dict_value(font, "/DescendantFonts");
        if (!descendants || !descendants->isArray() || descendants->getArrayNItems() < 1) {
            return std::nullopt;
        }
        auto descendant = resolve(descendants->getArrayItem(0));
        if (!descendant || !descendant->isDictionary()) {
            return std::nullopt;
        }
        if (!has_entry(*descendant, "/FontDescriptor")) {
            return false;
        }
        descriptor = dict_value(*descendant, "/FontDescriptor");
    }
    if (!descriptor || !descriptor->isDictionary()) {
        return std::nullopt;
    }
    // The key counts, whatever it points to: a font file that is missing
    // from the file was still meant to be embedded.
    return has_entry(*descriptor, "/FontFile") || has_entry(*descriptor, "/FontFile2") ||
           has_entry(*descriptor, "/FontFile3");
}

std::optional<std::string> font_subtype(PdfObject font) {
    const auto subtype = dict_value(font, "/Subtype");
    return subtype ? name(*subtype) : std::nullopt;
}

FontKey font_key(const std::string& resource_name, PdfObject font) {
    std::optional<std::string> base_name;
    if (auto base_font = entry(font, "/BaseFont")) {
        base_name = name(*base_font);
    }
    return {without_subset_prefix(base_name.value_or(resource_name)), font_embedded(font),
            font_subtype(font)};
}

void record_font(const PdfDocument& /*document*/, const std::string& resource_name, PdfObject font,
                 PageNumber page, Inventory& inventory) {
    inventory.fonts[font_key(resource_name, font)].insert(page);
}

} // namespace veltrine::inspector
