#include "icc/icc_profile_parser.hpp"

namespace veltrine::inspector {

std::string sha256_hex(std::string_view /*data*/) { return {}; }

std::optional<IccProfile> parse_icc_profile(std::string_view /*data*/) { return std::nullopt; }

} // namespace veltrine::inspector
