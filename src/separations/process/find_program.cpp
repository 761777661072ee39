/*
 * Walks a colon-separated list of folders from left to right and returns the first match, made
 * absolute when it came from a relative entry. The lookup over the environment only chooses the
 * list, then hands it to the same walk.
 */
#include "process/find_program.hpp"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrine::separations {

namespace {

// What a shell searches when PATH is not set (confstr's _CS_PATH on glibc).
constexpr std::string_view default_search_path = "/usr/local/bin:/usr/bin:/bin";

// Folders can carry execute permission too, hence the test of the file type. stat follows symbolic
// links, so a link to a program counts.
bool is_executable_file(const std::string& candidate) {
    struct stat status {};
    return ::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(candidate.c_str(), X_OK) == 0;
}

} // namespace

std::optional<std::string> find_program(std::string_view name, std::string_view path) {
    if (name.empty() || name.find('/') != std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t start = 0;
    // `<=` lets an empty last entry be seen: in "/bin:" the second pass starts at 5, the size, and
    // tries the current folder.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        std::string folder(path.substr(start, end - start));
        std::string candidate =
            folder.empty() ? std::string(name) : folder + "/" + std::string(name);
        if (is_executable_file(candidate)) {
            if (folder.empty() || candidate.front() != '/') {
                // A relative entry is resolved now, so the child runs what was found.
                char* absolute = ::realpath(candidate.c_str(), nullptr);
                // A match that cannot be resolved ends the search; later folders are not tried.
                if (absolute == nullptr) {
                    return std::nullopt;
                }
                candidate = absolute;
                std::free(absolute);
            }
            return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string> find_program_on_path(std::string_view name) {
    const char* path = std::getenv("PATH");
    return find_program(name, path != nullptr ? std::string_view(path) : default_search_path);
}

} // namespace veltrine::separations
