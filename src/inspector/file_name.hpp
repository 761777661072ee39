#pragma once

#include <string>
#include <string_view>

namespace veltrine::inspector {

// The last component of a path when it names a file ("." components and
// trailing slashes are passed over), as UTF-8 with invalid bytes replaced;
// "Document.pdf" when there is none or it is "..".
std::string display_file_name(std::string_view path);

} // namespace veltrine::inspector
