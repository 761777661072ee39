#include "command_context.hpp"

#include <veltrine/commands/opened_paths.hpp>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace veltrine::commands {
namespace {

// A folder, following links, as the drop job tells one apart.
bool is_folder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

void add_error(OpenedPaths& opened, std::string text) {
    if (std::ranges::find(opened.errors, text) == opened.errors.end()) {
        opened.errors.push_back(std::move(text));
    }
}

} // namespace

OpenedPaths register_opened_paths(file_access::FileAccess& access,
                                  const std::vector<DialogEntry>& handed) {
    OpenedPaths opened;
    std::set<std::string> listed;
    for (const auto& entry : handed) {
        if (!entry.path) {
            add_error(opened, std::string(not_a_local_file));
            continue;
        }
        auto granted = is_folder(*entry.path) ? access.register_folder(*entry.path)
                                              : access.register_files({*entry.path});
        if (!granted) {
            add_error(opened, std::move(granted.error()));
            continue;
        }
        for (auto& path : *granted) {
            if (listed.insert(path).second) {
                opened.paths.push_back(std::move(path));
            }
        }
    }
    return opened;
}

std::string opened_paths_payload(const OpenedPaths& opened) {
    return json_text({{"paths", opened.paths}, {"errors", opened.errors}});
}

} // namespace veltrine::commands
