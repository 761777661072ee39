#include "file_identity.hpp"

#include <veltrine/support/file_descriptor.hpp>

namespace veltrine::commands {

std::expected<separations::FileIdentity, std::string> file_identity(const std::string& path) {
    const auto opened = open_regular_file(path, "Choose a PDF file.", FinalLink::refuse);
    if (!opened) {
        return std::unexpected(opened.error());
    }
    const struct stat& status = opened->status;
    return separations::FileIdentity{
        static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::uint64_t>(status.st_size),
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

} // namespace veltrine::commands
