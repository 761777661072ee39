#include <veltrine/updater/semantic_version.hpp>
#include <veltrine/updater/signed_version.hpp>

namespace veltrine::updater {
namespace {

std::string_view without_v(std::string_view version) {
    if (version.starts_with('v')) {
        version.remove_prefix(1);
    }
    return version;
}

bool same_version(std::string_view signed_version, std::string_view announced) {
    const auto left = parse_semantic_version(without_v(signed_version));
    const auto right = parse_semantic_version(without_v(announced));
    if (left && right) {
        return *left == *right && left->build == right->build;
    }
    return without_v(signed_version) == without_v(announced);
}

} // namespace

std::expected<void, std::string> check_signed_version(std::string_view trusted_comment,
                                                      std::string_view announced_version) {
    std::string_view rest = trusted_comment;
    while (true) {
        const auto tab = rest.find('\t');
        const auto field = rest.substr(0, tab);
        if (field.starts_with("version:")) {
            const auto signed_version = field.substr(8);
            if (same_version(signed_version, announced_version)) {
                return {};
            }
            return std::unexpected(
                "The update was signed for version " + std::string(signed_version) +
                " but the update endpoint announced version " + std::string(announced_version) +
                ". The endpoint response may have been tampered with to force "
                "installing a different release.");
        }
        if (tab == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(tab + 1);
    }
    return std::unexpected(std::string(
        "The update signature does not specify the version it was signed for, which "
        "`requireSignedVersion` requires. Re-sign and re-publish this release, or disable "
        "`requireSignedVersion`."));
}

} // namespace veltrine::updater
