#include <veltrine/support/system_error_text.hpp>
#include <veltrine/updater/executable_install.hpp>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrine::updater {
namespace {

std::unexpected<std::string> os_error() {
    return std::unexpected(system_error_text(errno));
}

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

} // namespace

std::expected<void, std::string> replace_executable(const std::filesystem::path& target,
                                                    std::string_view contents) {
    const auto folder =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    mode_t mode = 0755;
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    }
    std::string pattern = (folder / ("." + target.filename().string() + ".update-XXXXXX")).string();
    const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return os_error();
    }
    const auto abandon = [&](int error) {
        ::close(descriptor);
        ::unlink(pattern.c_str());
        return std::unexpected(system_error_text(error));
    };
    if (!write_all(descriptor, contents) || ::fchmod(descriptor, mode) != 0 ||
        ::fsync(descriptor) != 0) {
        return abandon(errno);
    }
    if (::close(descriptor) != 0) {
        const int error = errno;
        ::unlink(pattern.c_str());
        return std::unexpected(system_error_text(error));
    }
    if (::rename(pattern.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(pattern.c_str());
        return std::unexpected(system_error_text(error));
    }
    // Make the rename itself durable.
    if (const int folder_descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folder_descriptor >= 0) {
        ::fsync(folder_descriptor);
        ::close(folder_descriptor);
    }
    return {};
}

std::expected<std::filesystem::path, std::string> running_executable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::unexpected(system_error_text(error.value()));
    }
    return path;
}

} // namespace veltrine::updater
