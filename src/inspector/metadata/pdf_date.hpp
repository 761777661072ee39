#pragma once

#include <string>
#include <string_view>

namespace veltrine::inspector {

// A PDF date such as D:20240315093005+01'00' in display form
// ("2024-03-15 09:30:05 +01:00"); text that is no PDF date comes back as it is.
std::string format_pdf_date(std::string_view text);

} // namespace veltrine::inspector
