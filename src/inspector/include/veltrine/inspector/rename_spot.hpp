// Renaming a spot ink into a new PDF, never over the source.
#pragma once

#include <veltrine/inspector/report.hpp>

#include <expected>
#include <string>

namespace veltrine::inspector {

struct RenamedCopy {
    DocumentInspection report; // of the saved copy
    std::string path;          // where it was saved
};

// Renames the colorant `old_name` to `new_name` in every Separation and
// DeviceN colour space of the source, writes the result to a new file at
// `destination` (which must not exist; it is never replaced) and answers the
// copy's report. The error is a text for the user.
std::expected<RenamedCopy, std::string> rename_spot_in_file(const std::string& source,
                                                            const std::string& destination,
                                                            const std::string& old_name,
                                                            const std::string& new_name);

} // namespace veltrine::inspector
