#include <veltrine/commands/page_policy.hpp>

namespace veltrine::commands {

std::string content_security_policy(std::string_view connect_sources) {
    std::string connect = "connect-src 'self'";
    if (!connect_sources.empty()) {
        connect += ' ';
        connect += connect_sources;
    }
    return "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
           "img-src 'self' data: blob:; font-src 'self' data:; worker-src 'self' blob:; " +
           connect + "; object-src 'none'; frame-src 'none'; base-uri 'none'";
}

} // namespace veltrine::commands
