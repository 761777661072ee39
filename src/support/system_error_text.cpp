#include <veltrine/support/system_error_text.hpp>

#include <cstring>

namespace veltrine {

std::string system_error_text(int error_number) {
    // strerror_r in its GNU form may return a static string instead of
    // filling the buffer; use whichever pointer it hands back.
    char buffer[256] = {};
    const char* text = strerror_r(error_number, buffer, sizeof buffer);
    return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

} // namespace veltrine
