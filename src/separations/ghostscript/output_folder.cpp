/*
 * Makes a private folder for a run's images, gives them out one by one and clears up at the end.
 * make() creates the folder and opens it, and from then on files are reached through that
 * descriptor rather than by path. The open descriptor also marks ownership: the destructor does
 * nothing without one.
 */
#include "ghostscript/output_folder.hpp"

#include <veltrine/support/system_error_text.hpp>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace veltrine::separations {

namespace {

std::string parent_folder() {
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(variable);
        struct stat status {};
        // A relative value is passed over, as are names that do not exist or are not folders; the
        // next variable is tried, then /tmp.
        if (value != nullptr && value[0] == '/' && ::stat(value, &status) == 0 &&
            S_ISDIR(status.st_mode)) {
            return value;
        }
    }
    return "/tmp";
}

} // namespace

std::expected<OutputFolder, std::string> OutputFolder::make() {
    // mkdtemp replaces the six X's in place, so the string must be writable and holds the real
    // name afterwards.
    std::string path = parent_folder() + "/veltrine-plates-XXXXXX";
    // mkdtemp makes it readable and writable by this user alone.
    if (::mkdtemp(path.data()) == nullptr) {
        return std::unexpected(
            "No folder for the rendered plates could be made: " + system_error_text(errno) + ".");
    }
    FileDescriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) {
        // Saved first because rmdir may overwrite errno.
        const int error = errno;
        ::rmdir(path.c_str());
        return std::unexpected(
            "No folder for the rendered plates could be made: " + system_error_text(error) + ".");
    }
    return OutputFolder(std::move(path), std::move(folder));
}

// make() itself moves the folder into the value it returns, so the object left behind must not
// remove it. This relies on a moved-from FileDescriptor being invalid.
OutputFolder::OutputFolder(OutputFolder&& other) noexcept
    : path_(std::move(other.path_)), folder_(std::move(other.folder_)) {
    other.path_.clear();
}

OutputFolder::~OutputFolder() {
    if (!folder_.valid()) {
        return;
    }
    // What a run left behind: images of pages never read, after a failure.
    const int listing = ::dup(folder_.get());
    if (DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr) {
        // Names are gathered before anything is removed, since readdir need not give a consistent
        // listing while entries disappear.
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(entries)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") {
                names.emplace_back(name);
            }
        }
        for (const std::string& name : names) {
            ::unlinkat(folder_.get(), name.c_str(), 0);
        }
        ::closedir(entries);
    } else if (listing >= 0) {
        ::close(listing);
    }
    ::rmdir(path_.c_str());
}

// Unlinking after the open is enough to free the space later: the kernel keeps the file's data
// until its last descriptor closes. An image that was never written comes back as ENOENT.
std::expected<FileDescriptor, int> OutputFolder::take_image(std::size_t nth) const {
    const std::string name = std::to_string(nth) + ".psd";
    FileDescriptor image(::openat(folder_.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!image.valid()) {
        return std::unexpected(errno);
    }
    ::unlinkat(folder_.get(), name.c_str(), 0);
    return image;
}

} // namespace veltrine::separations
