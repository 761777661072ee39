#include <veltrine/updater/release_manifest.hpp>

#include <nlohmann/json.hpp>

namespace veltrine::updater {

std::string_view current_platform() {
#if defined(__linux__) && defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__linux__) && defined(__aarch64__)
    return "linux-aarch64";
#else
    return "unknown";
#endif
}

std::expected<ReleaseManifest, std::string> read_release_manifest(std::string_view json,
                                                                  std::string_view platform) {
    const auto fail = [] {
        return std::unexpected(std::string("The update server's answer cannot be read."));
    };
    const auto parsed = nlohmann::json::parse(json, nullptr, false);
    if (!parsed.is_object()) {
        return fail();
    }
    const auto text = [&parsed](const nlohmann::json& object, const char* key,
                                std::string& target) {
        const auto found = object.find(key);
        if (found == object.end() || !found->is_string()) {
            return false;
        }
        target = found->get<std::string>();
        return true;
    };
    ReleaseManifest manifest;
    if (!text(parsed, "version", manifest.version)) {
        return fail();
    }
    text(parsed, "notes", manifest.notes);
    text(parsed, "pub_date", manifest.pub_date);
    const auto platforms = parsed.find("platforms");
    if (platforms == parsed.end() || !platforms->is_object()) {
        return fail();
    }
    const auto entry = platforms->find(std::string(platform));
    if (entry == platforms->end() || !entry->is_object()) {
        return std::unexpected("The update server offers no download for this platform (" +
                               std::string(platform) + ").");
    }
    if (!text(*entry, "url", manifest.url) || !text(*entry, "signature", manifest.signature)) {
        return fail();
    }
    return manifest;
}

} // namespace veltrine::updater
