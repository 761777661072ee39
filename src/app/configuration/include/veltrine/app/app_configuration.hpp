// The application's built-in configuration: identity, the main window, the
// page's content security policy and the updater settings. Fixed when the
// program is built; nothing of it is read at run time.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace veltrine::app {

struct Identity {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::string description;
};

struct Rgb {
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
};

struct MainWindow {
    std::string label;
    std::string page; // relative to the page assets
    std::string title;
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    bool resizable = true;
    bool title_visible = false; // the page draws its own title
    Rgb background;             // window and web view, opaque
    bool file_drop = true;
};

struct AppConfiguration {
    Identity identity;
    MainWindow window;
    // The header value, directives joined by "; ".
    std::string content_security_policy;
    // The updater's settings as the build gave them: "endpoints",
    // "pubkey" and "requireSignedVersion". Absent when the build has none.
    std::optional<nlohmann::json> updater;
};

// The page's origin in the app; IPC runs on the same origin.
inline constexpr const char* page_origin = "veltrine://localhost";

// Builds the configuration from the values compiled into this program.
AppConfiguration build_app_configuration();

} // namespace veltrine::app
