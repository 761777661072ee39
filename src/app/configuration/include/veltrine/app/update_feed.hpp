// Whether this build has an update feed: only then is the updater registered
// and does the page offer to check.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace veltrine::app {

struct UpdaterSettings {
    std::vector<std::string> endpoints;
    std::string pubkey;
    bool require_signed_version = false;
};

// The settings when they can be read as such: "endpoints" a list of texts,
// "pubkey" a text, "requireSignedVersion" (optional) a boolean.
std::optional<UpdaterSettings> read_updater_settings(const nlohmann::json& settings);

// True when there are settings, they can be read, they list at least one
// endpoint and the public key is not empty.
bool update_feed_configured(const std::optional<nlohmann::json>& settings);

} // namespace veltrine::app
