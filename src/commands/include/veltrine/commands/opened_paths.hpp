// Files and folders handed to the app from outside: on its command line, by
// the file manager, or by a later start that passes them to the running app.
// Each is the user's grant, taken as if chosen in a dialog: a folder as the
// folder dialog takes it (its PDFs, walked as a drop walks it), anything else
// as the open dialog takes a file, with the same messages when it cannot be.
#pragma once

#include <veltrine/commands/dialogs.hpp>
#include <veltrine/file_access/file_access.hpp>

#include <string>
#include <vector>

namespace veltrine::commands {

struct OpenedPaths {
    // The granted PDFs in the order handed over, a folder's in path order,
    // each once.
    std::vector<std::string> paths;
    // Why the others could not be taken, each text once, in order.
    std::vector<std::string> errors;
};

OpenedPaths register_opened_paths(file_access::FileAccess& access,
                                  const std::vector<DialogEntry>& handed);

// The payload of "veltrine://open-paths": {"paths": [...], "errors": [...]}.
std::string opened_paths_payload(const OpenedPaths& opened);

} // namespace veltrine::commands
