// veltrine-bridge: the command table and the built page over HTTP on the
// loopback interface, so the page runs in an ordinary browser against the
// real core. A test harness; never installed.
//
//   veltrine-bridge [--port N] [--page DIR]
//
// prints "listening on http://127.0.0.1:PORT" as its first line (--port 0,
// the default, picks a free port). Besides the page and POST /ipc/COMMAND it
// serves GET /events (server-sent events) and the test endpoints
// POST /test/dialog, /test/drop and /test/menu.
#include "event_hub.hpp"
#include "queued_dialogs.hpp"
#include "test_updater.hpp"

#include <veltrine/app/core_menu.hpp>
#include <veltrine/commands/blocking_pool.hpp>
#include <veltrine/commands/command_table.hpp>
#include <veltrine/commands/http_reply.hpp>
#include <veltrine/commands/page_policy.hpp>
#include <veltrine/commands/settings_location.hpp>
#include <veltrine/file_access/file_access.hpp>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <httplib.h>
#include <span>
#include <string>
#include <string_view>

namespace {

using veltrine::bridge::EventHub;
using veltrine::bridge::QueuedDialogs;
using veltrine::bridge::TestUpdater;
using veltrine::commands::http_error;
using veltrine::commands::http_reply;
using veltrine::commands::Reply;
using veltrine::commands::unknown_command_reply;

constexpr const char* version = VELTRINE_VERSION;

struct Options {
    int port = 0;
    std::string page_folder = VELTRINE_DEFAULT_PAGE_FOLDER;
};

std::optional<Options> parse_options(std::span<char*> arguments) {
    Options options;
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        if (index + 1 >= arguments.size()) {
            return std::nullopt;
        }
        const std::string value = arguments[++index];
        if (argument == "--port") {
            char* end = nullptr;
            const long port = std::strtol(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != '\0' || port < 0 || port > 65535) {
                return std::nullopt;
            }
            options.port = static_cast<int>(port);
        } else if (argument == "--page") {
            options.page_folder = value;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// The harness's side of the one HTTP mapping of replies.
void answer(httplib::Response& response, const veltrine::commands::HttpReply& reply) {
    response.status = reply.status;
    response.set_content(reply.body, std::string(reply.content_type));
}

void bridge_error(httplib::Response& response, int status, const std::string& text) {
    answer(response, http_error(status, text));
}

// The shell's own facilities as far as a browser harness has them; the
// updater is the scripted one.
std::optional<Reply> shell_facility(std::string_view name, const std::string& body,
                                    TestUpdater& updater) {
    if (name == "shell:version") {
        return Reply::json(nlohmann::json(version).dump());
    }
    if (name == "shell:updater_configured") {
        return Reply::json(updater.configured() ? "true" : "false");
    }
    if (name == "shell:start_dragging") {
        return Reply::json("null"); // a browser has no window to move
    }
    if (name == "shell:exit") {
        const auto arguments = nlohmann::json::parse(body.empty() ? "{}" : body, nullptr, false);
        const auto code = arguments.is_object() ? arguments.find("code") : arguments.end();
        if (!arguments.is_object() || (code != arguments.end() && !code->is_number_integer())) {
            return Reply::error("The exit code must be an integer.");
        }
        updater.record_exit(code != arguments.end() ? code->get<int>() : 0);
        return Reply::json("null"); // recorded; the harness keeps serving
    }
    if (name.starts_with("shell:")) {
        return updater.answer(std::string(name.substr(6)));
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    const auto options = parse_options(std::span<char*>(argv, static_cast<std::size_t>(argc)));
    if (!options) {
        std::fputs("usage: veltrine-bridge [--port N] [--page DIR]\n", stderr);
        return 2;
    }

    veltrine::file_access::FileAccess access;
    QueuedDialogs dialogs;
    EventHub events;
    TestUpdater updater(events);
    // The pool lives as long as the process: jobs may still be running when
    // the server stops, and they refer to the table and the registry.
    auto& pool = *new veltrine::commands::BlockingPool;
    // The settings file follows XDG_CONFIG_HOME, so each test can give the
    // bridge a folder of its own.
    veltrine::commands::CommandTable table(access, dialogs, pool,
                                           veltrine::commands::settings_file_location());

    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    // An answer goes out as headers and body in separate writes; with Nagle's
    // algorithm the body waits for the browser's delayed acknowledgement of
    // the headers, some 40 ms per command, which a batch of files pays each time.
    server.set_tcp_nodelay(true);
    int bound_port = 0;

    // Only requests addressed to the loopback host are served, so that a web
    // page elsewhere cannot reach the harness through a rebound host name;
    // and only requests from the harness's own page, or from no page at all
    // (a test's own client): a page open elsewhere in the browser must not
    // grant files or write copies through it.
    server.set_pre_routing_handler(
        [&bound_port](const httplib::Request& request, httplib::Response& response) {
            const std::string host = request.get_header_value("Host");
            const std::string port = ":" + std::to_string(bound_port);
            if (host != "127.0.0.1" + port && host != "localhost" + port) {
                bridge_error(response, 403, "This harness serves the loopback host only.");
                return httplib::Server::HandlerResponse::Handled;
            }
            if (request.has_header("Origin") &&
                request.get_header_value("Origin") != "http://" + host) {
                bridge_error(response, 403, "This harness answers its own page only.");
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
    // The page fetches from its own origin only, the harness's.
    server.set_default_headers(
        {{"Content-Security-Policy", veltrine::commands::content_security_policy("")},
         {"Cache-Control", "no-store"}});

    server.Post(
        R"(/ipc/([^/]+))", [&](const httplib::Request& request, httplib::Response& response) {
            const std::string name = request.matches[1];
            if (auto facility = shell_facility(name, request.body, updater)) {
                answer(response, http_reply(std::move(*facility)));
                return;
            }
            std::promise<Reply> promise;
            auto future = promise.get_future();
            const bool handled = table.dispatch(name, request.body, [&promise](Reply reply) {
                promise.set_value(std::move(reply));
            });
            if (!handled) {
                answer(response, unknown_command_reply(name));
                return;
            }
            answer(response, http_reply(future.get()));
        });

    server.Get("/events", [&](const httplib::Request& /*request*/, httplib::Response& response) {
        auto subscription = events.subscribe();
        response.set_chunked_content_provider(
            "text/event-stream",
            [subscription](std::size_t /*offset*/, httplib::DataSink& sink) {
                if (!sink.is_writable()) {
                    return false;
                }
                auto message = subscription->next(std::chrono::seconds(10));
                const std::string text = message ? *message : std::string(": keep-alive\n\n");
                return sink.write(text.data(), text.size());
            },
            [&events, subscription](bool /*success*/) { events.unsubscribe(subscription); });
    });

    server.Post("/test/dialog", [&](const httplib::Request& request, httplib::Response& response) {
        const auto body = nlohmann::json::parse(request.body, nullptr, false);
        if (body.is_object() && body.value("cancel", false)) {
            dialogs.queue(std::nullopt);
        } else if (body.is_object() && body.contains("paths") && body["paths"].is_array()) {
            std::vector<std::string> paths;
            for (const auto& path : body["paths"]) {
                if (!path.is_string()) {
                    bridge_error(response, 400, "Each path must be a string.");
                    return;
                }
                paths.push_back(path.get<std::string>());
            }
            dialogs.queue(std::move(paths));
        } else {
            bridge_error(response, 400, R"(Send {"paths": [...]} or {"cancel": true}.)");
            return;
        }
        response.status = 204;
    });

    server.Post("/test/drop", [&](const httplib::Request& request, httplib::Response& response) {
        const auto body = nlohmann::json::parse(request.body, nullptr, false);
        if (!body.is_object() || !body.contains("paths") || !body["paths"].is_array()) {
            bridge_error(response, 400, R"(Send {"paths": [...]}.)");
            return;
        }
        std::vector<std::string> paths;
        for (const auto& path : body["paths"]) {
            if (path.is_string()) {
                paths.push_back(path.get<std::string>());
            }
        }
        // Drops are handled on a worker, as the window's drop handler does.
        auto queued = pool.run([&access, &events, paths = std::move(paths)] {
            events.send("veltrine://drop-pdfs",
                        veltrine::commands::drop_event_payload(access, paths));
        });
        if (!queued) {
            events.send("veltrine://drop-pdfs",
                        veltrine::commands::drop_event_error_payload(queued.error()));
        }
        response.status = 204;
    });

    server.Post("/test/updater", [&](const httplib::Request& request, httplib::Response& response) {
        if (auto error = updater.configure(nlohmann::json::parse(request.body, nullptr, false))) {
            bridge_error(response, 400, *error);
            return;
        }
        response.status = 204;
    });
    server.Post("/test/updater/continue",
                [&](const httplib::Request& /*request*/, httplib::Response& response) {
                    updater.release_hold();
                    response.status = 204;
                });
    server.Get("/test/exits",
               [&](const httplib::Request& /*request*/, httplib::Response& response) {
                   response.set_content(nlohmann::json{{"codes", updater.exits()}}.dump(),
                                        std::string(veltrine::commands::json_content_type));
               });

    server.Post("/test/menu", [&](const httplib::Request& request, httplib::Response& response) {
        const auto body = nlohmann::json::parse(request.body, nullptr, false);
        if (body.is_object() && body.contains("id") && body["id"].is_string()) {
            if (auto event = veltrine::app::menu_event_for(body["id"].get<std::string>())) {
                events.send(std::string(*event), "null");
            }
        }
        response.status = 204;
    });

    if (std::filesystem::is_directory(options->page_folder)) {
        // The page's scripts too would be compressed at Brotli's slowest
        // quality on every load (seconds for the pdf.js worker on a busy
        // machine); httplib leaves types with parameters alone, except under
        // "text/", so scripts are served as application/javascript with their
        // charset.
        for (const char* extension : {"js", "mjs"}) {
            server.set_file_extension_and_mimetype_mapping(extension,
                                                           "application/javascript; charset=utf-8");
        }
        server.set_file_extension_and_mimetype_mapping(
            "json", std::string(veltrine::commands::json_content_type));
        server.set_mount_point("/", options->page_folder);
    }

    bound_port = options->port == 0
                     ? server.bind_to_any_port("127.0.0.1")
                     : (server.bind_to_port("127.0.0.1", options->port) ? options->port : -1);
    if (bound_port <= 0) {
        std::fprintf(stderr, "veltrine-bridge: cannot listen on 127.0.0.1:%d\n", options->port);
        return 1;
    }
    std::printf("listening on http://127.0.0.1:%d\n", bound_port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
