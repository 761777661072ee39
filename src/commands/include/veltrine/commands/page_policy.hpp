// The content security policy the page is served with, by the app and by the
// loopback harness alike.
#pragma once

#include <string>
#include <string_view>

namespace veltrine::commands {

// Scripts, styles, fonts and workers from the page's own origin only;
// `connect_sources` are the sources the page may fetch from besides it.
std::string content_security_policy(std::string_view connect_sources);

} // namespace veltrine::commands
