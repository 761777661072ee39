// Publishing a finished file under its final name.
#pragma once

#include <expected>
#include <string>

namespace veltrine::inspector {

// Gives the file at `temporary` the name `destination` in the same folder,
// failing when anything already exists at `destination` (it is never
// replaced). On success only `destination` names the file; on failure both
// names are as they were. The error is the system's text.
std::expected<void, std::string> move_without_replacing(const std::string& temporary,
                                                        const std::string& destination);

} // namespace veltrine::inspector
