#include "folder_walk.hpp"

#include "paths.hpp"

#include <veltrine/support/file_descriptor.hpp>
#include <veltrine/support/system_error_text.hpp>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace veltrine::file_access::detail {
namespace {

constexpr std::string_view too_many_text = "This folder contains too many PDFs to inspect at once.";
constexpr std::string_view too_deep_text = "Folder nesting is too deep to inspect safely.";

struct CloseFolder {
    void operator()(DIR* folder) const noexcept { ::closedir(folder); }
};
using FolderHandle = std::unique_ptr<DIR, CloseFolder>;

enum class EntryKind { file, folder, other };

// The entry's own kind: a symbolic link is "other" whatever it points to.
std::expected<EntryKind, int> entry_kind(const dirent& entry, int folder_descriptor) {
    switch (entry.d_type) {
    case DT_REG:
        return EntryKind::file;
    case DT_DIR:
        return EntryKind::folder;
    case DT_UNKNOWN:
        break;
    default:
        return EntryKind::other;
    }
    struct stat info {};
    if (::fstatat(folder_descriptor, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::unexpected(errno);
    }
    if (S_ISREG(info.st_mode)) {
        return EntryKind::file;
    }
    if (S_ISDIR(info.st_mode)) {
        return EntryKind::folder;
    }
    return EntryKind::other;
}

// A folder still to be read: opened by name inside its parent, which stays
// open until then, so no component of its path is looked up again and a
// link swapped in on the way is never followed.
struct PendingFolder {
    std::shared_ptr<FileDescriptor> parent; // empty for the chosen folder
    std::string name;                       // the whole path for the chosen folder
    std::string path;
    std::size_t depth = 0;
};

// A folder opened for listing, never through a symbolic link; the errno of
// the failure otherwise.
std::expected<std::shared_ptr<FileDescriptor>, int> open_folder(const PendingFolder& folder) {
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    const int descriptor = folder.parent
                               ? ::openat(folder.parent->get(), folder.name.c_str(), flags)
                               : ::open(folder.name.c_str(), flags);
    if (descriptor < 0) {
        return std::unexpected(errno);
    }
    return std::make_shared<FileDescriptor>(descriptor);
}

// Reads one folder: PDF files go to found, subfolders to pending.
Result<void> read_folder(const PendingFolder& folder, std::size_t max_pdfs,
                         std::vector<std::string>& found, std::vector<PendingFolder>& pending) {
    const auto opened = open_folder(folder);
    if (!opened) {
        return std::unexpected(system_error_text(opened.error()));
    }
    // The listing reads through its own descriptor; the folder's stays open
    // for its subfolders.
    const int listed = ::dup(opened.value()->get());
    if (listed < 0) {
        return std::unexpected(system_error_text(errno));
    }
    const FolderHandle handle(::fdopendir(listed));
    if (handle == nullptr) {
        const int error = errno;
        ::close(listed);
        return std::unexpected(system_error_text(error));
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(handle.get());
        if (entry == nullptr) {
            if (errno != 0) {
                return std::unexpected(system_error_text(errno));
            }
            return {};
        }
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        const auto kind = entry_kind(*entry, opened.value()->get());
        if (!kind) {
            return std::unexpected(system_error_text(kind.error()));
        }
        if (*kind == EntryKind::file && is_pdf_file_name(name)) {
            if (found.size() >= max_pdfs) {
                return std::unexpected(std::string(too_many_text));
            }
            found.push_back(join_path(folder.path, name));
        } else if (*kind == EntryKind::folder) {
            if (folder.depth >= max_folder_depth) {
                return std::unexpected(std::string(too_deep_text));
            }
            pending.push_back({.parent = *opened,
                               .name = std::string(name),
                               .path = join_path(folder.path, name),
                               .depth = folder.depth + 1});
        }
    }
}

// The next non-empty component at or after `at`, moving `at` past it.
std::optional<std::string_view> next_component(std::string_view path, std::size_t& at) {
    while (at < path.size() && path[at] == '/') {
        ++at;
    }
    if (at == path.size()) {
        return std::nullopt;
    }
    const std::size_t end = std::min(path.find('/', at), path.size());
    const std::string_view component = path.substr(at, end - at);
    at = end;
    return component;
}

} // namespace

bool precedes_by_components(std::string_view left, std::string_view right) {
    std::size_t left_at = 0;
    std::size_t right_at = 0;
    for (;;) {
        const auto left_component = next_component(left, left_at);
        const auto right_component = next_component(right, right_at);
        if (!right_component) {
            return false;
        }
        if (!left_component) {
            return true;
        }
        if (*left_component != *right_component) {
            return *left_component < *right_component;
        }
    }
}

Result<std::vector<std::string>> find_folder_pdfs(const std::string& folder, std::size_t max_pdfs) {
    // An explicit stack instead of recursion; the depth limit is checked
    // before a folder is ever opened. A folder stays open while subfolders
    // of it wait on the stack, so at most one descriptor per level is held.
    std::vector<std::string> found;
    std::vector<PendingFolder> pending{
        {.parent = nullptr, .name = folder, .path = folder, .depth = 0}};
    while (!pending.empty()) {
        const PendingFolder next = std::move(pending.back());
        pending.pop_back();
        if (auto read = read_folder(next, max_pdfs, found, pending); !read) {
            return std::unexpected(std::move(read.error()));
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        return precedes_by_components(a, b);
    });
    return found;
}

} // namespace veltrine::file_access::detail
