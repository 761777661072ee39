#include "scheme_response.hpp"

#include <libsoup/soup.h>

namespace veltrine::shell::gtk {
namespace {

const char* reason_phrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Content Too Large";
    default:
        return "Error";
    }
}

} // namespace

GBytes* bytes_of(std::string_view text) {
    return g_bytes_new(text.data(), text.size());
}

void finish_scheme_request(WebKitURISchemeRequest* request, const SchemeResponse& response,
                           const std::string& content_security_policy) {
    const auto length = static_cast<gint64>(g_bytes_get_size(response.body));
    GInputStream* stream = g_memory_input_stream_new_from_bytes(response.body);
    g_bytes_unref(response.body);
    WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, length);
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status),
                                          reason_phrase(response.status));
    // The header map replaces the content type set any other way, so it
    // carries the content type itself.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", response.content_type.c_str());
    soup_message_headers_append(headers, "Content-Security-Policy",
                                content_security_policy.c_str());
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    // The page sizes what it reads piece by piece from the whole length.
    soup_message_headers_set_content_length(headers, length);
    webkit_uri_scheme_response_set_http_headers(answer, headers);
    webkit_uri_scheme_request_finish_with_response(request, answer);
    g_object_unref(answer);
}

} // namespace veltrine::shell::gtk
