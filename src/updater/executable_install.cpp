#include <veltrine/support/new_file.hpp>
#include <veltrine/support/system_error_text.hpp>
#include <veltrine/updater/executable_install.hpp>

namespace veltrine::updater {

std::expected<void, std::string> replace_executable(const std::filesystem::path& target,
                                                    std::string_view contents) {
    return replace_file(target.string(), contents);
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
