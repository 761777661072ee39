#include "rename/move_without_replacing.hpp"

#include <veltrine/support/system_error_text.hpp>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace veltrine::inspector {

std::expected<void, std::string> move_without_replacing(const std::string& temporary,
                                                        const std::string& destination) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) ==
        0) {
        return {};
    }
    const int rename_error = errno;
    if (rename_error != EINVAL && rename_error != ENOSYS) {
        return std::unexpected(system_error_text(rename_error));
    }
    // The file system cannot rename without replacing: a hard link fails on
    // an existing name just the same.
    if (::link(temporary.c_str(), destination.c_str()) != 0) {
        return std::unexpected(system_error_text(errno));
    }
    // The file is safe under its final name; a temporary name left behind
    // here could only be removed by hand.
    ::unlink(temporary.c_str());
    return {};
}

} // namespace veltrine::inspector
