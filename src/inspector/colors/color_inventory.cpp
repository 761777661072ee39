#include "colors/color_inventory.hpp"

#include "colors/pdf_function.hpp"
#include "icc/record_icc_profile.hpp"
#include "pdf/pdf_values.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace veltrine::inspector {

namespace {

constexpr std::string_view label_separator = " \xC2\xB7 "; // space, middle dot, space

std::size_t component_count(std::string_view space) {
    if (space == "RGB") {
        return 3;
    }
    if (space == "CMYK") {
        return 4;
    }
    return 1;
}

std::string color_label(std::string_view space, const std::vector<double>& values) {
    static constexpr std::array<std::string_view, 4> cmyk = {"C ", "M ", "Y ", "K "};
    static constexpr std::array<std::string_view, 3> rgb = {"R ", "G ", "B "};
    std::string label;
    for (std::size_t index = 0; index < values.size(); ++index) {
        if (index > 0) {
            label += label_separator;
        }
        if (space == "CMYK") {
            label += cmyk.at(index);
        } else if (space == "RGB") {
            label += rgb.at(index);
        } else {
            label += "Gray ";
        }
        label += std::to_string(whole_percent(values[index]));
        label += '%';
    }
    return label;
}

bool is_process_or_special_colorant(std::string_view colorant) {
    return colorant == "All" || colorant == "None" || colorant == "Cyan" || colorant == "Magenta" ||
           colorant == "Yellow" || colorant == "Black";
}

} // namespace

std::int64_t whole_percent(double value) {
    const double percent = std::round(value * 100.0);
    if (std::isnan(percent)) {
        return 0;
    }
    // 2^63 is the first double past the largest 64-bit integer.
    constexpr double limit = 9223372036854775808.0;
    if (percent >= limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (percent < -limit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(percent);
}

ColorEntry* add_color(std::span<const ContentOperand> operands, std::string_view space,
                      PageNumber page, Inventory& inventory) {
    const std::size_t count = component_count(space);
    if (operands.size() < count) {
        return nullptr;
    }
    std::vector<double> values;
    values.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        const auto value = number_value(operands[index]);
        if (!value) {
            return nullptr;
        }
        values.push_back(*value);
    }
    inventory.color_spaces.insert("Device" + std::string(space));
    std::pair key{color_label(space, values), std::string(space)};
    auto entry = inventory.colors.find(key);
    if (entry == inventory.colors.end()) {
        if (inventory.colors.size() >= color_record_limit) {
            inventory.limitations.insert(
                "Process colors exceed the 100,000-color inspection limit.");
            return nullptr;
        }
        entry = inventory.colors.emplace(std::move(key), ColorEntry{std::move(values), {}}).first;
    }
    entry->second.pages.insert(page);
    return &entry->second;
}

bool same_alternate(const SpotAlternate& a, const SpotAlternate& b) {
    if (a.space != b.space || a.components.size() != b.components.size()) {
        return false;
    }
    for (std::size_t index = 0; index < a.components.size(); ++index) {
        if (!(std::fabs(a.components[index] - b.components[index]) <= alternate_tolerance)) {
            return false;
        }
    }
    return true;
}

void add_spot(const std::string& colorant, std::string_view kind, PageNumber page,
              std::optional<SpotAlternate> alternate, Inventory& inventory) {
    if (is_process_or_special_colorant(colorant)) {
        return;
    }
    auto [entry, inserted] = inventory.spots.try_emplace(colorant);
    SpotEntry& spot = entry->second;
    if (inserted) {
        spot.kind = std::string(kind);
    }
    spot.pages.insert(page);
    if (!alternate) {
        return;
    }
    if (!spot.alternate) {
        spot.alternate = std::move(alternate);
        return;
    }
    if (same_alternate(*spot.alternate, *alternate) ||
        spot.other_alternates.size() >= other_alternate_limit) {
        return;
    }
    for (const auto& other : spot.other_alternates) {
        if (same_alternate(other, *alternate)) {
            return;
        }
    }
    spot.other_alternates.push_back(std::move(*alternate));
}

std::optional<SpotAlternate> spot_alternate(const PdfDocument& document, PdfObject space_object,
                                            std::size_t colorant, std::size_t colorants,
                                            FunctionEvaluations& evaluations) {
    QPDFObjectHandle space = space_object.handle();
    if (!space.isArray() || space.getArrayNItems() < 4 || colorant >= colorants) {
        return std::nullopt;
    }
    auto alternate = resolve(space.getArrayItem(2));
    const auto alternate_name = alternate ? name(*alternate) : std::nullopt;
    std::size_t count = 0;
    if (alternate_name == "DeviceCMYK") {
        count = 4;
    } else if (alternate_name == "DeviceGray") {
        count = 1;
    } else if (alternate_name == "DeviceRGB") {
        count = 3;
    } else {
        return std::nullopt;
    }
    std::vector<double> tints(colorants, 0.0);
    tints[colorant] = 1.0;
    auto components = evaluate_function(document, space.getArrayItem(3), tints, evaluations);
    if (!components || components->size() != count ||
        !std::ranges::all_of(*components, [](double value) { return std::isfinite(value); })) {
        return std::nullopt;
    }
    return SpotAlternate{.space = alternate_name->substr(6), .components = std::move(*components)};
}

void inspect_space(const PdfDocument& document, PdfObject space, PageNumber page,
                   Inventory& inventory) {
    auto value = resolve(space);
    if (!value) {
        return;
    }
    if (auto text = name(*value)) {
        inventory.color_spaces.insert(std::move(*text));
        return;
    }
    if (!value->isArray() || value->getArrayNItems() < 1) {
        return;
    }
    const auto family = name(value->getArrayItem(0));
    if (!family) {
        return;
    }
    inventory.color_spaces.insert(*family);
    if (value->getArrayNItems() < 2) {
        return;
    }
    if (*family == "ICCBased") {
        record_icc_profile(document, value->getArrayItem(1), "ICCBased", page, inventory);
    } else if (*family == "Separation") {
        const auto colorant_object = resolve(value->getArrayItem(1));
        if (auto colorant = colorant_object ? name(*colorant_object) : std::nullopt) {
            add_spot(*colorant, "Separation", page,
                     spot_alternate(document, *value, 0, 1, inventory.functions), inventory);
        }
    } else if (*family == "DeviceN") {
        auto colorants = resolve(value->getArrayItem(1));
        if (!colorants || !colorants->isArray()) {
            return;
        }
        if (colorants->getArrayNItems() > devicen_colorant_limit) {
            inventory.limitations.insert("Page " + std::to_string(page) +
                                         " has a DeviceN color space with more than 32 "
                                         "colorants; its inks are not listed.");
            return;
        }
        const auto count = static_cast<std::size_t>(colorants->getArrayNItems());
        for (std::size_t index = 0; index < count; ++index) {
            auto colorant = name(colorants->getArrayItem(static_cast<int>(index)));
            if (colorant && !is_process_or_special_colorant(*colorant)) {
                add_spot(*colorant, "DeviceN", page,
                         spot_alternate(document, *value, index, count, inventory.functions),
                         inventory);
            }
        }
    }
}

} // namespace veltrine::inspector
