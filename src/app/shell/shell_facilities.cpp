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

std::optional<commands::Reply> answer_facility(FacilityHost& host, std::string_view name,
                                               std::string_view arguments) {
    if (!name.starts_with(facility_prefix)) {
        return std::nullopt;
    }
    const auto facility = name.substr(facility_prefix.size());
    if (facility == "version") {
        return commands::Reply::json(json_text(host.version()));
    }
    if (facility == "updater_configured") {
        return commands::Reply::json(host.updater_configured() ? "true" : "false");
    }
    if (facility == "start_dragging") {
        if (auto started = host.start_window_drag(); !started) {
            return commands::Reply::error(started.error());
        }
        return commands::Reply::json("null");
    }
    if (facility == "exit" && host.process_control()) {
        return exit_application(host, arguments);
    }
    return std::nullopt;
}

} // namespace veltrine::shell
