#include "content/content_interpreter.hpp"

#include "assets/fonts.hpp"
#include "colors/color_inventory.hpp"

#include <veltrine/support/utf8.hpp>

#include <qpdf/QPDFObjectHandle.hh>

namespace veltrine::inspector {

void ContentInterpreter::handle(OperatorCode code, const ContentOperation& operation,
                                const ScanContext& context) {
    switch (code) {
    case OperatorCode::fill_gray:
    case OperatorCode::stroke_gray:
        set_color(operation, "Gray", context);
        break;
    case OperatorCode::fill_rgb:
    case OperatorCode::stroke_rgb:
        set_color(operation, "RGB", context);
        break;
    case OperatorCode::fill_cmyk:
    case OperatorCode::stroke_cmyk:
        set_color(operation, "CMYK", context);
        break;
    case OperatorCode::fill_space:
    case OperatorCode::stroke_space:
        select_space(operation, context);
        break;
    case OperatorCode::select_font:
        select_font(operation, context);
        break;
    default:
        break;
    }
}

std::size_t ContentInterpreter::ColorUseHash::operator()(const ColorUse& use) const noexcept {
    std::size_t hash = std::hash<std::string_view>{}(use.space);
    for (const double value : use.values) {
        hash = hash * 1099511628211U ^ std::hash<double>{}(value);
    }
    return hash;
}

void ContentInterpreter::set_color(const ContentOperation& operation, std::string_view space,
                                   const ScanContext& context) {
    const std::size_t count = space == "RGB" ? 3 : space == "CMYK" ? 4 : 1;
    ColorUse use{.space = space};
    if (operation.operands.size() < count) {
        return;
    }
    for (std::size_t index = 0; index < count; ++index) {
        if (!operation.operands[index].is_number()) {
            return;
        }
        use.values.at(index) = operation.operands[index].number;
    }
    if (const auto cached = colors_.find(use); cached != colors_.end()) {
        cached->second->pages.insert(context.page);
        return;
    }
    ColorEntry* entry = add_color(operation.operands, space, context.page, context.inventory);
    if (entry != nullptr && colors_.size() < color_cache_limit) {
        colors_.emplace(use, entry);
    }
}

void ContentInterpreter::select_space(const ContentOperation& operation,
                                      const ScanContext& context) {
    const ContentOperand* operand = name_operand(operation.operands);
    if (operand == nullptr) {
        return;
    }
    std::string space_name = utf8_lossy(operand->text);
    if (space_name.size() >= 6 && space_name.starts_with("Device")) {
        // The limit is for names content invents; the three device spaces
        // are always recorded.
        auto& spaces = context.inventory.color_spaces;
        if (spaces.size() < color_space_record_limit || spaces.contains(space_name) ||
            space_name == "DeviceGray" || space_name == "DeviceRGB" || space_name == "DeviceCMYK") {
            spaces.insert(std::move(space_name));
        } else {
            context.inventory.limitations.insert(
                "Color space names exceed the 10,000-name inspection limit.");
        }
        return;
    }
    if (spaces_.contains(operand->text)) {
        return;
    }
    if (auto space = resource(context.resources, "/ColorSpace", operand->text)) {
        inspect_space(context.document, *space, context.page, context.inventory);
    }
    if (spaces_.size() < space_cache_limit) {
        spaces_.emplace(operand->text);
    }
}

void ContentInterpreter::select_font(const ContentOperation& operation,
                                     const ScanContext& context) {
    const ContentOperand* operand = name_operand(operation.operands);
    if (operand == nullptr) {
        return;
    }
    PageSet* pages = nullptr;
    if (const auto cached = fonts_.find(operand->text); cached != fonts_.end()) {
        pages = cached->second;
    } else {
        std::optional<QPDFObjectHandle> font = resource(context.resources, "/Font", operand->text);
        if (font && font->isDictionary()) {
            pages = &context.inventory.fonts[font_key(utf8_lossy(operand->text), *font)];
        }
        if (fonts_.size() < font_cache_limit) {
            fonts_.emplace(std::string(operand->text), pages);
        }
    }
    if (pages != nullptr) {
        pages->insert(context.page);
    }
}

} // namespace veltrine::inspector
