// The menu items the core adds to the standard menu bar, and the events
// they send to the page.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace veltrine::app {

struct CoreMenuItem {
    std::string_view id;
    std::string_view label;
    std::string_view accelerator; // empty: none
    std::string_view menu_title;  // the top-level menu it goes into
    std::size_t position;
    std::string_view event;
};

inline constexpr std::array<CoreMenuItem, 3> core_menu_items{{
    {"open_pdf", "Open\u2026", "CmdOrCtrl+O", "File", 0, "veltrine://open"},
    {"open_folder", "Inspect Folder\u2026", "CmdOrCtrl+Shift+O", "File", 1,
     "veltrine://open-folder"},
    {"check_updates", "Check for Updates\u2026", "", "Help", 0, "veltrine://check-updates"},
}};

// The event a core menu item sends; nothing for any other id.
std::optional<std::string_view> menu_event_for(std::string_view id);

} // namespace veltrine::app
