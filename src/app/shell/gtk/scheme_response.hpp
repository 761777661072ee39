// Finishing a request of the page's scheme with a complete response.
#pragma once

#include <string>
#include <string_view>
#include <webkit/webkit.h>

namespace veltrine::shell::gtk {

struct SchemeResponse {
    int status = 200;
    std::string content_type;
    GBytes* body = nullptr; // taken over
};

// Every response carries the page's content security policy.
void finish_scheme_request(WebKitURISchemeRequest* request, const SchemeResponse& response,
                           const std::string& content_security_policy);

// A body of text, copied.
GBytes* bytes_of(std::string_view text);

} // namespace veltrine::shell::gtk
