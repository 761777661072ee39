// The main window: a title bar that blends with the page's toolbar and
// carries the menus and the window controls, over the web view.
#pragma once

#include <gtk/gtk.h>
#include <string>
#include <vector>
#include <webkit/webkit.h>

namespace veltrine::shell::gtk {

class GtkShell;

struct MainWindow {
    GtkWindow* window = nullptr;
    WebKitWebView* web_view = nullptr;
};

// Builds the window, loads the page and hands file drops and mouse presses
// to `shell`. The window is not shown yet.
MainWindow build_main_window(GtkShell& shell, GMenuModel* menu,
                             const std::vector<std::string>& page_scripts);

} // namespace veltrine::shell::gtk
