// A release must say, in its signature's trusted comment, which version was
// signed, and that must be the version the release manifest announces.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace veltrine::updater {

// The trusted comment is read as tab-separated fields; the first field that
// starts with "version:" names the signed version (a leading "v" skipped).
std::expected<void, std::string> check_signed_version(std::string_view trusted_comment,
                                                      std::string_view announced_version);

} // namespace veltrine::updater
