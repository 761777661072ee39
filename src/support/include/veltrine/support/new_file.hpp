// Files that appear whole under their final name: written under a temporary
// name in the same folder, then published, either never over an existing
// file or replacing it in one step.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace veltrine {

struct OpenedTemporary {
    int descriptor; // open for writing; the caller closes it
    std::string path;
};

// Creates a new, private file ".tmpXXXXXX" (six random letters or digits) in
// the folder. The error is the system's text.
std::expected<OpenedTemporary, std::string> create_temporary(const std::filesystem::path& folder);

// Removes the temporary file unless it was published.
class TemporaryFileGuard {
public:
    explicit TemporaryFileGuard(std::string path) : path_(std::move(path)) {}
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;
    ~TemporaryFileGuard();
    void release() noexcept { released_ = true; }

private:
    std::string path_;
    bool released_ = false;
};

// The mode a newly created file gets: read and write for everyone, less the
// process's file creation mask.
mode_t new_file_mode();

// Gives the file at `temporary` the name `destination` in the same folder,
// failing when anything already exists at `destination` (it is never
// replaced). On success only `destination` names the file; on failure both
// names are as they were. The error is the system's text.
std::expected<void, std::string> move_without_replacing(const std::string& temporary,
                                                        const std::string& destination);

// Writes `content` to a new file at `destination`, whose folder exists;
// anything already there is never replaced. The error is the system's text.
std::expected<void, std::string> write_new_file(const std::string& destination,
                                                std::string_view content);

// Replaces the file at `destination` (or creates it) with `content` in one
// step, so that a reader sees the old file or the new one, never a part.
// The error is the system's text.
std::expected<void, std::string> replace_file(const std::string& destination,
                                              std::string_view content);

} // namespace veltrine
