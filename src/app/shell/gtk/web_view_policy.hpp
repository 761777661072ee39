// The web view that shows the page, kept on the page's origin: no
// navigation elsewhere, no new windows, no downloads, no dropped file
// opened as a page.
#pragma once

#include <string>
#include <vector>
#include <webkit/webkit.h>

namespace veltrine::shell::gtk {

class GtkShell;

WebKitWebView* create_page_view(GtkShell& shell, const std::vector<std::string>& page_scripts);

// Loads `page` (for example "index.html") from the page's origin.
void load_page(WebKitWebView* web_view, const std::string& page);

} // namespace veltrine::shell::gtk
