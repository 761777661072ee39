#include "third_party_notices.hpp"

#include <veltrine/updater/executable_install.hpp>

#include <system_error>

namespace veltrine::shell {

std::optional<std::filesystem::path>
find_third_party_notices(const std::filesystem::path& program,
                         const std::filesystem::path& installed,
                         const std::filesystem::path& built) {
    std::error_code error;
    const auto beside = (program.parent_path() / installed).lexically_normal();
    if (std::filesystem::is_regular_file(beside, error)) {
        return beside;
    }
    if (!built.empty() && std::filesystem::is_regular_file(built, error)) {
        return built;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> third_party_notices() {
    const auto program = updater::running_executable();
    if (!program) {
        return std::nullopt;
    }
    return find_third_party_notices(*program, VELTRINE_INSTALLED_NOTICES, VELTRINE_BUILT_NOTICES);
}

} // namespace veltrine::shell
