// The page's own origin, veltrine://localhost: its files from the
// executable's resources and the IPC bridge under "/ipc/".
#pragma once

#include <string>
#include <webkit/webkit.h>

namespace veltrine::shell::gtk {

class GtkShell;

inline constexpr const char* page_scheme = "veltrine";

// Registers the scheme on the web context as secure and CORS-enabled (module
// scripts and workers load only then). Once per process.
void register_page_scheme(GtkShell& shell);

} // namespace veltrine::shell::gtk
