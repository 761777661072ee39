// Text placed into markup: the exported HTML page and JUnit XML.
#pragma once

#include <string>
#include <string_view>

namespace veltrine::preflight::detail {

// UTF-8 (invalid bytes replaced with U+FFFD), the five special characters
// escaped and control characters other than tab and line breaks dropped:
// safe inside an element and inside a quoted attribute, in HTML and in
// XML 1.0 alike.
std::string markup_text(std::string_view raw);

} // namespace veltrine::preflight::detail
