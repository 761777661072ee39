// What the content says of an inline image, for the image records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace veltrine::inspector {

// What an inline image's dictionary says of the image, keys in full or
// abbreviated (/W or /Width, ...).
struct InlineImageDictionary {
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    std::optional<std::int64_t> bits_per_component;
    bool image_mask = false;
    // /CS: the name as written ("G", "DeviceRGB", a resource name), or for
    // an array the name that starts it ("I", "Indexed", ...).
    std::optional<std::string> color_space;
    bool color_space_is_array = false;
};

} // namespace veltrine::inspector
