// The native file dialogs, as the commands need them. The shell implements
// this on the main thread; commands call it from a blocking worker, which
// waits for the user's answer.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace veltrine::commands {

// One chosen entry: a local file path, or nothing when the platform handed
// back a location that is not a local file.
struct DialogEntry {
    std::optional<std::string> path;
};

struct FileFilter {
    std::string name;                    // "PDF documents"
    std::vector<std::string> extensions; // {"pdf"}
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Each answers nothing when the user cancelled.
    virtual std::optional<std::vector<DialogEntry>> open_files(const FileFilter& filter) = 0;
    virtual std::optional<DialogEntry> pick_folder() = 0;
    virtual std::optional<DialogEntry> save_file(const FileFilter& filter,
                                                 const std::string& starting_folder,
                                                 const std::string& proposed_name) = 0;
};

} // namespace veltrine::commands
