#include <veltrine/support/file_descriptor.hpp>
#include <veltrine/support/replace_file.hpp>
#include <veltrine/support/system_error_text.hpp>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrine {

namespace {

bool write_all(int descriptor, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(descriptor, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::unexpected<std::string> failed(const std::string& temporary, int error) {
    ::unlink(temporary.c_str());
    return std::unexpected(system_error_text(error));
}

} // namespace

std::expected<void, std::string> replace_file(const std::filesystem::path& target,
                                              std::string_view contents, mode_t new_file_mode) {
    const auto folder =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    mode_t mode = new_file_mode;
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    }
    std::string temporary = (folder / ("." + target.filename().string() + ".new-XXXXXX")).string();
    FileDescriptor descriptor(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!descriptor.valid()) {
        return std::unexpected(system_error_text(errno));
    }
    if (!write_all(descriptor.get(), contents) || ::fchmod(descriptor.get(), mode) != 0 ||
        ::fsync(descriptor.get()) != 0) {
        return failed(temporary, errno);
    }
    if (::close(descriptor.release()) != 0) {
        return failed(temporary, errno);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        return failed(temporary, errno);
    }
    if (const FileDescriptor folder_descriptor(
            ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        folder_descriptor.valid()) {
        ::fsync(folder_descriptor.get());
    }
    return {};
}

} // namespace veltrine
