#include <veltrine/app/app_configuration.hpp>
#include <veltrine/commands/page_policy.hpp>

#include <string_view>

namespace veltrine::app {
namespace {

// Build settings (see src/app/CMakeLists.txt). An empty endpoint or key
// leaves the program without updates.
constexpr std::string_view update_endpoint = VELTRINE_UPDATE_ENDPOINT;
constexpr std::string_view update_public_key = VELTRINE_UPDATE_PUBLIC_KEY;

std::optional<nlohmann::json> updater_settings() {
    if (update_endpoint.empty() && update_public_key.empty()) {
        return std::nullopt;
    }
    nlohmann::json endpoints = nlohmann::json::array();
    if (!update_endpoint.empty()) {
        endpoints.push_back(std::string(update_endpoint));
    }
    return nlohmann::json{{"endpoints", std::move(endpoints)},
                          {"pubkey", std::string(update_public_key)},
                          {"requireSignedVersion", true}};
}

} // namespace

AppConfiguration build_app_configuration() {
    AppConfiguration configuration;
    configuration.identity = {.product_name = "Veltrine",
                              .version = VELTRINE_VERSION,
                              .identifier = "com.veltrine.desktop",
                              .description = "Local PDF print inspector"};
    configuration.window = {.label = "main",
                            .page = "index.html",
                            .title = "Veltrine",
                            .width = 1320,
                            .height = 830,
                            .min_width = 950,
                            .min_height = 620,
                            .resizable = true,
                            .title_visible = false,
                            .background = {0xF5, 0xF5, 0xF7},
                            .file_drop = true};
    // The page talks to the core on its own origin; no other host.
    configuration.content_security_policy = commands::content_security_policy(page_origin);
    configuration.updater = updater_settings();
    return configuration;
}

} // namespace veltrine::app
