// Operating-system errors as the user sees them: "<system text> (os error N)".
#pragma once

#include <string>

namespace veltrine {

std::string system_error_text(int error_number);

} // namespace veltrine
