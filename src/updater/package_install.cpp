#include <veltrine/updater/package_install.hpp>

#include <unistd.h>

namespace veltrine::updater {

bool installed_by_package_manager(const std::filesystem::path& executable,
                                  const std::filesystem::path& marker) {
    if (executable.empty()) {
        return false;
    }
    const auto folder =
        executable.parent_path().empty() ? std::filesystem::path(".") : executable.parent_path();
    std::error_code error;
    if (!marker.empty() && std::filesystem::exists(folder / marker, error)) {
        return true;
    }
    // A new program is written beside the old one and renamed over it.
    return ::access(folder.c_str(), W_OK) != 0;
}

} // namespace veltrine::updater
