#include <veltrine/updater/semantic_version.hpp>

#include <algorithm>
#include <charconv>
#include <tuple>

namespace veltrine::updater {
namespace {

bool all_digits(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::uint64_t> numeric_part(std::string_view text) {
    if (!all_digits(text) || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt; // no leading zeros
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

bool valid_identifier(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '-';
    });
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

std::strong_ordering compare_identifiers(const std::string& left, const std::string& right) {
    const bool left_numeric = all_digits(left);
    const bool right_numeric = all_digits(right);
    if (left_numeric && right_numeric) {
        // Equal-length digit strings compare as numbers; shorter is smaller.
        if (left.size() != right.size()) {
            return left.size() <=> right.size();
        }
        return left.compare(right) <=> 0;
    }
    if (left_numeric != right_numeric) {
        return left_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    return left.compare(right) <=> 0;
}

} // namespace

std::strong_ordering SemanticVersion::operator<=>(const SemanticVersion& other) const {
    if (auto order =
            std::tie(major, minor, patch) <=> std::tie(other.major, other.minor, other.patch);
        std::is_neq(order)) {
        return order;
    }
    if (pre_release.empty() || other.pre_release.empty()) {
        return pre_release.empty() <=> other.pre_release.empty();
    }
    const auto common = std::min(pre_release.size(), other.pre_release.size());
    for (std::size_t index = 0; index < common; ++index) {
        if (auto order = compare_identifiers(pre_release[index], other.pre_release[index]);
            std::is_neq(order)) {
            return order;
        }
    }
    return pre_release.size() <=> other.pre_release.size();
}

std::string SemanticVersion::text() const {
    std::string written =
        std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    for (std::size_t index = 0; index < pre_release.size(); ++index) {
        written += index == 0 ? '-' : '.';
        written += pre_release[index];
    }
    if (!build.empty()) {
        written += '+' + build;
    }
    return written;
}

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
    SemanticVersion version;
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        const auto build = text.substr(plus + 1);
        for (const auto identifier : split(build, '.')) {
            if (!valid_identifier(identifier)) {
                return std::nullopt;
            }
        }
        version.build = std::string(build);
        text = text.substr(0, plus);
    }
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        for (const auto identifier : split(text.substr(dash + 1), '.')) {
            if (!valid_identifier(identifier) ||
                (all_digits(identifier) && identifier.size() > 1 && identifier.front() == '0')) {
                return std::nullopt;
            }
            version.pre_release.emplace_back(identifier);
        }
        text = text.substr(0, dash);
    }
    const auto core = split(text, '.');
    if (core.size() != 3) {
        return std::nullopt;
    }
    const auto major = numeric_part(core[0]);
    const auto minor = numeric_part(core[1]);
    const auto patch = numeric_part(core[2]);
    if (!major || !minor || !patch) {
        return std::nullopt;
    }
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

} // namespace veltrine::updater
