/*
 * Finds transparency in graphics-state parameters, XObject dictionaries and page dictionaries.
 * Each entry point reads the keys that matter for its kind of dictionary and hands what it finds
 * to one shared helper, which adds it to the inventory or, once the record limit is reached, adds
 * a limitation message instead. Absent keys and neutral values such as the blend mode "Normal"
 * leave no record.
 */
#include "content/transparency_use.hpp"

#include "pdf/pdf_values.hpp"

#include <qpdf/QPDFObjectHandle.hh>

#include <array>
#include <charconv>
#include <cmath>

namespace veltrine::inspector {

namespace {

void record(Inventory& inventory, PageNumber page, std::string kind,
            std::optional<std::string> detail = std::nullopt) {
    // The size is tested before the insert, so once the list is full every further call only adds
    // the message, whatever it was going to record.
    if (inventory.transparency.size() >= transparency_record_limit) {
        inventory.limitations.insert("Transparency exceeds the 10,000-record inspection limit; "
                                     "some uses are not listed.");
        return;
    }
    inventory.transparency.insert(
        {.page = page, .kind = std::move(kind), .detail = std::move(detail)});
}

// A /Group entry that makes a transparency group.
bool transparency_group(QPDFObjectHandle dictionary) {
    auto group = dict_value(dictionary, "/Group");
    if (!group || !group->isDictionary()) {
        return false;
    }
    auto kind = dict_value(*group, "/S");
    return kind && name(*kind) == "Transparency";
}

// The blend mode a /BM entry names: a name, or an array whose first name the
// reader uses.
std::optional<std::string> blend_mode(QPDFObjectHandle value) {
    if (value.isArray()) {
        // An empty array names no mode; this answers before item 0 is read.
        if (value.getArrayNItems() == 0) {
            return std::nullopt;
        }
        auto first = resolve(value.getArrayItem(0));
        return first ? name(*first) : std::nullopt;
    }
    return name(value);
}

// An alpha as the file writes it: numbers are read at single precision, so
// the shortest single-precision form gives back "0.3", not 0.30000001.
std::string alpha_text(double alpha) {
    // The shortest form of a float fits easily in 32 characters, so the error code is not looked
    // at. to_chars writes no terminating null, which is why the string is built from the start and
    // end pointers.
    std::array<char, 32> buffer{};
    const auto written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), static_cast<float>(alpha));
    return {buffer.data(), written.ptr};
}

void record_alpha(QPDFObjectHandle parameters, const std::string& key, PageNumber page,
                  Inventory& inventory) {
    auto value = dict_value(parameters, key);
    const auto alpha = value ? number_value(*value) : std::nullopt;
    // An absent or non-numeric alpha is passed over, and so is 1 or more, which is opaque. 0.5 is
    // recorded with the detail "0.5".
    if (alpha && std::isfinite(*alpha) && *alpha < 1.0) {
        record(inventory, page, "constant_alpha", alpha_text(*alpha));
    }
}

} // namespace

void record_state_transparency(QPDFObjectHandle parameters, PageNumber page, Inventory& inventory) {
    if (auto mask = dict_value(parameters, "/SMask")) {
        // The name "None" switches the soft mask off; any other value that is present counts as a
        // mask.
        if (!(mask->isName() && name(*mask) == "None")) {
            record(inventory, page, "soft_mask");
        }
    }
    if (auto mode_value = dict_value(parameters, "/BM")) {
        const auto mode = blend_mode(*mode_value);
        // "Compatible" is the older equivalent of "Normal", so neither of them blends.
        if (mode && *mode != "Normal" && *mode != "Compatible") {
            record(inventory, page, "blend_mode", *mode);
        }
    }
    // Stroking alpha (/CA) and filling alpha (/ca) share one kind, so the record does not tell
    // which of the two was set.
    record_alpha(parameters, "/CA", page, inventory);
    record_alpha(parameters, "/ca", page, inventory);
}

void record_xobject_transparency(QPDFObjectHandle dictionary, bool form, PageNumber page,
                                 Inventory& inventory) {
    // Forms return early: the image mask keys below are not read for them.
    if (form) {
        if (transparency_group(dictionary)) {
            record(inventory, page, "group");
        }
        return;
    }
    auto mask = dict_value(dictionary, "/SMask");
    auto in_data = dict_value(dictionary, "/SMaskInData");
    const auto in_data_value = in_data ? integer_value(*in_data) : std::nullopt;
    // A mask counts only as a stream, while a non-zero /SMaskInData says the image data carries
    // its own. A missing or non-integer value counts as 0.
    if ((mask && mask->isStream()) || in_data_value.value_or(0) != 0) {
        record(inventory, page, "soft_mask");
    }
}

void record_page_transparency(QPDFObjectHandle dictionary, PageNumber page, Inventory& inventory) {
    if (transparency_group(dictionary)) {
        record(inventory, page, "group");
    }
}

} // namespace veltrine::inspector
