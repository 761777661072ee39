#include "page_scheme.hpp"

#include "../page_request.hpp"
#include "gobject_ref.hpp"
#include "gtk_shell.hpp"
#include "main_thread.hpp"
#include "scheme_response.hpp"

#include <veltrine/commands/http_reply.hpp>

#include <cstring>

namespace veltrine::shell::gtk {
namespace {

// Command arguments are small JSON objects; anything bigger is refused.
constexpr std::size_t max_arguments_size = std::size_t{16} * 1024 * 1024;
constexpr gsize read_chunk = gsize{64} * 1024;

void answer(WebKitURISchemeRequest* request, commands::HttpReply reply, const std::string& policy) {
    finish_scheme_request(
        request, {reply.status, std::string(reply.content_type), bytes_of(reply.body)}, policy);
}

void answer_error(WebKitURISchemeRequest* request, int status, const std::string& text,
                  const std::string& policy) {
    answer(request, commands::http_error(status, text), policy);
}

void serve_asset(GtkShell& shell, WebKitURISchemeRequest* request, const std::string& path) {
    const auto& policy = shell.configuration().content_security_policy;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (method != nullptr && std::strcmp(method, "GET") != 0 && std::strcmp(method, "HEAD") != 0) {
        answer_error(request, 405, "Page files can only be read.", policy);
        return;
    }
    const std::string resource = shell.assets().resource_root + "/" + path;
    GBytes* data = g_resources_lookup_data(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (data == nullptr) {
        answer_error(request, 404, "Not found.", policy);
        return;
    }
    finish_scheme_request(request, {200, std::string(asset_content_type(path)), data}, policy);
}

// One invocation from the page: its body is read without blocking the main
// thread, then the command runs and answers from wherever it finishes.
struct IpcExchange {
    GtkShell* shell = nullptr;
    GObjectRef<WebKitURISchemeRequest> request;
    GObjectRef<GInputStream> body;
    std::string name;
    std::string arguments;
};

void dispatch(std::unique_ptr<IpcExchange> exchange) {
    const std::string policy = exchange->shell->configuration().content_security_policy;
    auto request = exchange->request;
    auto respond = [request, policy](commands::Reply reply) {
        run_on_main_thread([request, policy, reply = std::move(reply)]() mutable {
            answer(request.get(), commands::http_reply(std::move(reply)), policy);
        });
    };
    if (!exchange->shell->answer_ipc(exchange->name, exchange->arguments, respond)) {
        answer(request.get(), commands::unknown_command_reply(exchange->name), policy);
    }
}

void read_more(std::unique_ptr<IpcExchange> exchange);

void on_body_chunk(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<IpcExchange> exchange(static_cast<IpcExchange*>(data));
    GError* error = nullptr;
    GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
    const auto& policy = exchange->shell->configuration().content_security_policy;
    if (chunk == nullptr) {
        g_clear_error(&error);
        answer_error(exchange->request.get(), 400, "The request could not be read.", policy);
        return;
    }
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(chunk, &size));
    if (size == 0) {
        g_bytes_unref(chunk);
        dispatch(std::move(exchange));
        return;
    }
    if (exchange->arguments.size() + size > max_arguments_size) {
        g_bytes_unref(chunk);
        answer_error(exchange->request.get(), 413, "The command's arguments are too large.",
                     policy);
        return;
    }
    exchange->arguments.append(bytes, size);
    g_bytes_unref(chunk);
    read_more(std::move(exchange));
}

void read_more(std::unique_ptr<IpcExchange> exchange) {
    GInputStream* body = exchange->body.get();
    g_input_stream_read_bytes_async(body, read_chunk, G_PRIORITY_DEFAULT, nullptr, on_body_chunk,
                                    exchange.release());
}

void serve_ipc(GtkShell& shell, WebKitURISchemeRequest* request, std::string name) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (method == nullptr || std::strcmp(method, "POST") != 0) {
        answer_error(request, 405, "Commands are sent with POST.",
                     shell.configuration().content_security_policy);
        return;
    }
    auto exchange = std::make_unique<IpcExchange>();
    exchange->shell = &shell;
    exchange->request = GObjectRef<WebKitURISchemeRequest>::retain(request);
    exchange->name = std::move(name);
    exchange->body =
        GObjectRef<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
    if (!exchange->body) {
        dispatch(std::move(exchange));
        return;
    }
    read_more(std::move(exchange));
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto& shell = *static_cast<GtkShell*>(data);
    const auto route = route_page_request(webkit_uri_scheme_request_get_uri(request));
    const auto& policy = shell.configuration().content_security_policy;
    switch (route.kind) {
    case PageRoute::Kind::asset:
        serve_asset(shell, request, route.target);
        break;
    case PageRoute::Kind::ipc:
        serve_ipc(shell, request, route.target);
        break;
    case PageRoute::Kind::not_found:
        answer_error(request, 404, "Not found.", policy);
        break;
    case PageRoute::Kind::wrong_host:
        answer_error(request, 403, "Only the page's own origin is served.", policy);
        break;
    }
}

} // namespace

void register_page_scheme(GtkShell& shell) {
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, page_scheme, on_scheme_request, &shell,
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, page_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, page_scheme);
}

} // namespace veltrine::shell::gtk
