// Trimming Unicode white space from UTF-8 text.
#pragma once

#include <string_view>

namespace veltrine::inspector {

// The text without the characters of the Unicode White_Space property at
// either end. Invalid UTF-8 is left as it is.
std::string_view trim_white_space(std::string_view text);

} // namespace veltrine::inspector
