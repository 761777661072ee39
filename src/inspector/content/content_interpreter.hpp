// The interpreter's state for one content level: what it has looked up
// already. It records colours, colour spaces and fonts as operators select
// them; the graphics state, images and forms are the scan's that drives it.
#pragma once

#include "content/content_tokenizer.hpp"
#include "content/operator_code.hpp"
#include "content/scan_context.hpp"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace veltrine::inspector {

class ContentInterpreter {
public:
    void handle(OperatorCode code, const ContentOperation& operation, const ScanContext& context);

private:
    void select_space(const ContentOperation& operation, const ScanContext& context);
    void set_color(const ContentOperation& operation, std::string_view space,
                   const ScanContext& context);
    void select_font(const ContentOperation& operation, const ScanContext& context);

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };

    // Text selects the same few fonts over and over; the resource chain of a
    // content level does not change, so each font name is looked up once per
    // level. Null marks a name that names no font. Only the first
    // font_cache_limit names are remembered.
    static constexpr std::size_t font_cache_limit = 4096;
    std::unordered_map<std::string, PageSet*, TextHash, std::equal_to<>> fonts_;

    // Selecting a colour space resource again at the same level records
    // nothing new, and a DeviceN space costs an evaluation per colorant: each
    // name is inspected once per level. Only the first space_cache_limit
    // names are remembered.
    static constexpr std::size_t space_cache_limit = 4096;
    std::unordered_set<std::string, TextHash, std::equal_to<>> spaces_;

    // The same few colours are set over and over; an exact repeat of space
    // and values lands on the entry the first one made. Only the first
    // color_cache_limit distinct uses are remembered.
    static constexpr std::size_t color_cache_limit = 65'536;
    struct ColorUse {
        std::string_view space;
        std::array<double, 4> values{};
        friend bool operator==(const ColorUse&, const ColorUse&) = default;
    };
    struct ColorUseHash {
        std::size_t operator()(const ColorUse& use) const noexcept;
    };
    std::unordered_map<ColorUse, ColorEntry*, ColorUseHash> colors_;
};

} // namespace veltrine::inspector
