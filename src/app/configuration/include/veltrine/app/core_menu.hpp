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
    bool separator_after = false; // a separator follows, closing a group
};

// The View menu's paging and zoom keys hold Control: alone, Page Up, Page
// Down, Home, End reach the page, which pages with them unless a text field
// has the focus (menu accelerators would take them from the field).
inline constexpr std::array<CoreMenuItem, 12> core_menu_items{{
    {"open_pdf", "Open\u2026", "CmdOrCtrl+O", "File", 0, "veltrine://open"},
    {"open_folder", "Inspect Folder\u2026", "CmdOrCtrl+Shift+O", "File", 1,
     "veltrine://open-folder"},
    {"export_report", "Export Report\u2026", "CmdOrCtrl+E", "File", 2, "veltrine://export-report"},
    {"next_page", "Next Page", "CmdOrCtrl+PageDown", "View", 0, "veltrine://next-page"},
    {"previous_page", "Previous Page", "CmdOrCtrl+PageUp", "View", 1, "veltrine://previous-page"},
    {"first_page", "First Page", "CmdOrCtrl+Home", "View", 2, "veltrine://first-page"},
    {"last_page", "Last Page", "CmdOrCtrl+End", "View", 3, "veltrine://last-page", true},
    {"zoom_in", "Zoom In", "CmdOrCtrl+Plus", "View", 5, "veltrine://zoom-in"},
    {"zoom_out", "Zoom Out", "CmdOrCtrl+Minus", "View", 6, "veltrine://zoom-out"},
    {"fit_page", "Fit Page", "CmdOrCtrl+0", "View", 7, "veltrine://zoom-fit", true},
    {"separations", "Separations", "CmdOrCtrl+Y", "View", 9, "veltrine://separations", true},
    {"check_updates", "Check for Updates\u2026", "", "Help", 0, "veltrine://check-updates"},
}};

// The event a core menu item sends; nothing for any other id.
std::optional<std::string_view> menu_event_for(std::string_view id);

} // namespace veltrine::app
