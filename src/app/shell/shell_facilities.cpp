#include "shell_facilities.hpp"

#include <nlohmann/json.hpp>

#include <limits>

namespace veltrine::shell {
namespace {

std::string json_text(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

commands::Reply exit_application(FacilityHost& host, std::string_view arguments) {
    const auto parsed = nlohmann::json::parse(
        arguments.empty() ? std::string_view("{}") : arguments, nullptr, false);
    if (!parsed.is_object()) {
        return commands::Reply::error("The arguments of shell:exit must be a JSON object.");
    }
    int code = 0;
    if (const auto found = parsed.find("code"); found != parsed.end()) {
        if (!found->is_number_integer() || *found < std::numeric_limits<int>::min() ||
            *found > std::numeric_limits<int>::max()) {
            return commands::Reply::error("The exit code must be an integer.");
        }
        code = found->get<int>();
    }
    host.exit(code);
    return commands::Reply::json("null");
}

} // namespace

bool answer_facility(FacilityHost& host, std::string_view name, std::string_view arguments,
                     commands::Responder& respond) {
    if (!name.starts_with(facility_prefix)) {
        return false;
    }
    const auto facility = name.substr(facility_prefix.size());
    if (facility == "version") {
        respond(commands::Reply::json(json_text(host.version())));
    } else if (facility == "updater_configured") {
        respond(commands::Reply::json(host.updater_configured() ? "true" : "false"));
    } else if (facility == "start_dragging") {
        auto started = host.start_window_drag();
        respond(started ? commands::Reply::json("null") : commands::Reply::error(started.error()));
    } else if (facility == "exit" && host.process_control()) {
        respond(exit_application(host, arguments));
    } else if (facility == "updater_check" && host.updater_configured()) {
        host.check_for_update(std::move(respond));
    } else if (facility == "updater_download_and_install" && host.updater_configured()) {
        host.install_update(std::move(respond));
    } else {
        return false;
    }
    return true;
}

} // namespace veltrine::shell
