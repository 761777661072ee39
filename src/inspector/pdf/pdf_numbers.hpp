// Numbers the way the object model holds them: single precision, and reals
// read from their text without an exponent.
#pragma once

#include <string_view>

namespace veltrine::inspector {

// Rounds to single precision and widens back: 0.1 becomes 0.10000000149011612,
// 16777217 becomes 16777216. Values beyond the single range become infinite.
double to_single_precision(double value);

// Reads the text of a PDF real as the object model holds it: C-locale digits,
// an optional sign, at most one decimal point. Text that does not read as a
// number gives the value of its longest numeric prefix, else 0.
double parse_pdf_real(std::string_view text);

} // namespace veltrine::inspector
