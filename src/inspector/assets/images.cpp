#include "assets/images.hpp"

#include "colors/color_inventory.hpp"
#include "pdf/pdf_values.hpp"

#include <veltrine/support/utf8.hpp>

#include <string_view>
#include <tuple>

namespace veltrine::inspector {

namespace {

// "Width" and "Height" count only when written in place as integers.
std::int64_t direct_integer(QPDFObjectHandle dictionary, const std::string& key) {
    auto value = entry(dictionary, key);
    return value ? integer_value(*value).value_or(0) : 0;
}

std::optional<std::string> color_space_label(QPDFObjectHandle space) {
    auto value = resolve(space);
    if (!value) {
        return std::nullopt;
    }
    if (auto text = name(*value)) {
        return text;
    }
    if (value->isArray() && value->getArrayNItems() > 0) {
        return name(value->getArrayItem(0));
    }
    return std::nullopt;
}

// The full name of an inline image's colour space written abbreviated.
std::string_view expanded_space_name(std::string_view name) {
    if (name == "G") {
        return "DeviceGray";
    }
    if (name == "RGB") {
        return "DeviceRGB";
    }
    if (name == "CMYK") {
        return "DeviceCMYK";
    }
    if (name == "I") {
        return "Indexed";
    }
    return name;
}

bool is_device_name(std::string_view name) {
    return name == "DeviceGray" || name == "DeviceRGB" || name == "DeviceCMYK";
}

// Colour space families; content can write any name, and only these are
// listed among the document's colour spaces.
bool is_space_family(std::string_view name) {
    return is_device_name(name) || name == "Indexed" || name == "Pattern" || name == "Separation" ||
           name == "DeviceN" || name == "ICCBased" || name == "Lab" || name == "CalGray" ||
           name == "CalRGB";
}

} // namespace

void record_image(const PdfDocument& document, const std::string& xobject_name,
                  PdfObject image_object, const ResourceChain& resources,
                  const std::optional<Transform>& transform, double user_unit, PageNumber page,
                  Inventory& inventory) {
    QPDFObjectHandle image = image_object.handle();
    if (image.isStream()) {
        image = image.getDict();
    }
    // The image's colour space, spot inks and profile count past the record
    // limit too: the limit bounds the list of placements, not what is used.
    auto space = dict_value(image, "/ColorSpace");
    if (space) {
        if (const auto space_name = name(*space)) {
            if (auto named = resource(resources, "/ColorSpace", *space_name)) {
                space = named;
            }
        }
        inspect_space(document, *space, page, inventory);
    }
    if (inventory.images.size() >= image_record_limit) {
        inventory.limitations.insert(
            "Image placements exceed the 100,000-placement inspection limit.");
        return;
    }
    ImageResource record;
    record.page = page;
    record.name = xobject_name;
    record.width_px = direct_integer(image, "/Width");
    record.height_px = direct_integer(image, "/Height");
    // A stencil mask has one bit per pixel whatever else it says.
    auto mask = dict_value(image, "/ImageMask");
    record.image_mask = mask && mask->isBool() && mask->getBoolValue();
    if (record.image_mask) {
        record.bits_per_component = 1;
    } else if (const auto bits = dict_value(image, "/BitsPerComponent")) {
        record.bits_per_component = integer_value(*bits);
    }
    if (space) {
        record.color_space = color_space_label(*space);
    }
    if (transform) {
        std::tie(record.effective_ppi_x, record.effective_ppi_y) =
            transform->effective_ppi(record.width_px, record.height_px, user_unit);
        record.bbox = transform->unit_box();
    }
    inventory.images.push_back(std::move(record));
}

void record_inline_image(const PdfDocument& document, const InlineImageDictionary& image,
                         const ResourceChain& resources, const std::optional<Transform>& transform,
                         double user_unit, PageNumber page, Inventory& inventory) {
    // An abbreviated or device name stands for itself; another name is a
    // colour space resource, inspected as an image XObject's would be.
    std::optional<std::string> label;
    if (image.color_space && !image.image_mask) {
        const std::string_view written = *image.color_space;
        const std::string_view expanded = expanded_space_name(written);
        if (image.color_space_is_array || is_device_name(expanded)) {
            label = utf8_lossy(expanded);
            if (is_space_family(expanded)) {
                inventory.color_spaces.insert(*label);
            }
        } else if (auto named = resource(resources, "/ColorSpace", written)) {
            inspect_space(document, *named, page, inventory);
            label = color_space_label(*named);
        }
    }
    if (inventory.images.size() >= image_record_limit) {
        inventory.limitations.insert(
            "Image placements exceed the 100,000-placement inspection limit.");
        return;
    }
    if (inventory.inline_images_page != page) {
        inventory.inline_images_page = page;
        inventory.inline_images_on_page = 0;
    }
    ImageResource record;
    record.page = page;
    record.name = "Inline image " + std::to_string(++inventory.inline_images_on_page);
    record.inline_image = true;
    record.width_px = image.width.value_or(0);
    record.height_px = image.height.value_or(0);
    record.color_space = std::move(label);
    record.image_mask = image.image_mask;
    record.bits_per_component =
        image.image_mask ? std::optional<std::int64_t>(1) : image.bits_per_component;
    if (transform) {
        std::tie(record.effective_ppi_x, record.effective_ppi_y) =
            transform->effective_ppi(record.width_px, record.height_px, user_unit);
        record.bbox = transform->unit_box();
    }
    inventory.images.push_back(std::move(record));
}

} // namespace veltrine::inspector
