// Semantic versions (MAJOR.MINOR.PATCH, optional pre-release and build) and
// their precedence.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrine::updater {

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release; // dot-separated identifiers
    std::string build;                    // ignored for precedence

    // Precedence: build metadata does not count; a pre-release comes before
    // its release.
    std::strong_ordering operator<=>(const SemanticVersion& other) const;
    bool operator==(const SemanticVersion& other) const {
        return (*this <=> other) == std::strong_ordering::equal;
    }

    std::string text() const;
};

// Reads "1.2.3", "1.2.3-beta.2+build.5"; a leading "v" is not part of a
// semantic version and is refused here.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

} // namespace veltrine::updater
