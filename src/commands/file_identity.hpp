// What tells one state of a file from the next: the same file as long as its
// device, inode, size and modification time stay the same, as the
// separations engine tells its renders apart.
#pragma once

#include <veltrine/separations/separations_document.hpp>

#include <expected>
#include <string>

namespace veltrine::commands {

// The identity of the file at a canonical granted path as it is now; a link
// in its place is refused. The error is a text for the user.
std::expected<separations::FileIdentity, std::string> file_identity(const std::string& path);

} // namespace veltrine::commands
