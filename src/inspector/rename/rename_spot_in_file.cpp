#include <veltrine/inspector/rename_spot.hpp>

namespace veltrine::inspector {

std::expected<RenamedCopy, std::string> rename_spot_in_file(const std::string& /*source*/,
                                                            const std::string& /*destination*/,
                                                            const std::string& /*old_name*/,
                                                            const std::string& /*new_name*/) {
    return std::unexpected(std::string("Renaming is not available yet."));
}

} // namespace veltrine::inspector
