// Renaming a colorant inside one object of a PDF.
#pragma once

#include "pdf/pdf_object.hpp"

#include <cstddef>
#include <string>

namespace veltrine::inspector {

// Renames the colorant `old_name` to `new_name` in every Separation and
// DeviceN colour space held in `object` or in its direct parts, and answers
// how many colorant names were replaced. References are not followed: each
// indirect object is handled on its own visit. Dictionary keys stay as they
// are, except that a DeviceN attributes dictionary's Colorants entry for the
// old name moves to the new name (not counted). Stream data is never changed.
// Nesting deeper than the engine follows is left alone. Nothing is thrown; an
// object the model cannot read holds no colorant.
std::size_t rename_in_object(PdfObject object, const std::string& old_name,
                             const std::string& new_name);

} // namespace veltrine::inspector
