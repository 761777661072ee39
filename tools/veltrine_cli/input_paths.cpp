/*
 * Turns each named path into one entry, or a folder into one entry per PDF found, keeping the
 * order and any repeats.
 */
#include "input_paths.hpp"

#include <veltrine/file_access/file_access.hpp>

#include <sys/stat.h>

namespace veltrine::cli {

namespace {

bool is_folder(const std::string& path) {
    struct stat info {};
    // A path that stat cannot reach counts as a file, so it stays in the list and goes on to the
    // command's work.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::vector<InputPath> expand_input_paths(const std::vector<std::string>& named) {
    std::vector<InputPath> inputs;
    for (const auto& path : named) {
        if (!is_folder(path)) {
            inputs.push_back({path, {}});
            continue;
        }
        auto found = file_access::pdfs_in_folder(path, max_folder_pdfs);
        if (!found) {
            inputs.push_back({path, found.error()});
            continue;
        }
        for (auto& file : *found) {
            inputs.push_back({std::move(file), {}});
        }
    }
    return inputs;
}

} // namespace veltrine::cli
