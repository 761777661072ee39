// Text placed into an HTML page.
#pragma once

#include <string>
#include <string_view>

namespace veltrine::preflight::detail {

// UTF-8 (invalid bytes replaced with U+FFFD), the five special characters
// escaped and control characters other than tab and line breaks dropped:
// safe inside an element and inside a quoted attribute.
std::string html_text(std::string_view raw);

} // namespace veltrine::preflight::detail
