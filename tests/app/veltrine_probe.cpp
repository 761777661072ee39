// veltrine-probe: the real application, page and all, with a script injected
// into the page that reports what the page sees on standard output, one JSON
// object per line. For the tests under Xvfb; never installed.
//
//   veltrine-probe SCRIPT CONFIG [ARGUMENT...]
//
// The ARGUMENTs after CONFIG are the program's own command line: files and
// folders to open, or options.
//
// CONFIG is a JSON file that the script reads through "probe:config". Two of
// its keys change the program itself: "updateEndpoint" points the update
// feed elsewhere and "updateCaFile" names the certificates it trusts there.
// Besides the program's own commands it answers "probe:config",
// "probe:grant" (grants one PDF, as a dialog would), "probe:drop" (drops
// paths on the window, as a file manager would) and "probe:report" (prints
// its arguments).
#include <veltrine/app/application.hpp>
#include <veltrine/app/startup.hpp>
#include <veltrine/file_access/file_access.hpp>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <span>
#include <sstream>

namespace {

std::string read_text(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

int main(int argc, char** argv) {
    const std::span arguments(argv, static_cast<std::size_t>(argc));
    if (arguments.size() < 3) {
        std::fputs("usage: veltrine-probe SCRIPT CONFIG [ARGUMENT...]\n", stderr);
        return 2;
    }
    const auto config = nlohmann::json::parse(read_text(arguments[2]), nullptr, false);
    if (!config.is_object()) {
        std::fputs("veltrine-probe: the configuration is no JSON object\n", stderr);
        return 2;
    }
    auto configuration = veltrine::app::build_configuration_on_own_thread();
    if (!configuration) {
        std::fprintf(stderr, "%s\n", configuration.error().c_str());
        return veltrine::app::configuration_failure_status;
    }
    if (config.contains("updateEndpoint") && configuration->updater) {
        (*configuration->updater)["endpoints"] = nlohmann::json::array({config["updateEndpoint"]});
        if (config.contains("updateCaFile")) {
            (*configuration->updater)["caFile"] = config["updateCaFile"];
        }
    }
    auto builder = veltrine::app::assemble_application(*configuration);
    builder.add_page_script(read_text(arguments[1]));
    auto print_lock = std::make_shared<std::mutex>();
    builder.on_command([commands = veltrine::app::command_handler(), config,
                        print_lock](veltrine::shell::Shell& shell, std::string_view name,
                                    std::string_view body, veltrine::commands::Responder respond) {
        using veltrine::commands::Reply;
        if (name == "probe:config") {
            respond(Reply::json(config.dump()));
        } else if (name == "probe:report") {
            const std::lock_guard guard(*print_lock);
            std::cout << body << std::endl;
            respond(Reply::json("null"));
        } else if (name == "probe:drop") {
            const auto paths =
                nlohmann::json::parse(body).at("paths").get<std::vector<std::string>>();
            veltrine::app::handle_window_event(
                shell, {.kind = veltrine::shell::WindowEvent::Kind::files_dropped,
                        .window_label = "main",
                        .paths = paths});
            respond(Reply::json("null"));
        } else if (name == "probe:grant") {
            auto* access = shell.state().find<veltrine::file_access::FileAccess>();
            const auto path = nlohmann::json::parse(body).at("path").get<std::string>();
            auto granted = access->register_files({path});
            respond(granted ? Reply::json(nlohmann::json(granted->front()).dump())
                            : Reply::error(granted.error()));
        } else {
            return commands(shell, name, body, std::move(respond));
        }
        return true;
    });
    std::vector<std::string> command_line{arguments[0]};
    command_line.insert(command_line.end(), arguments.begin() + 3, arguments.end());
    return veltrine::app::run_application(std::move(builder), *configuration,
                                          std::move(command_line));
}
