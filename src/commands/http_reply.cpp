#include <veltrine/commands/http_reply.hpp>

#include <nlohmann/json.hpp>

namespace veltrine::commands {

HttpReply http_error(int status, std::string_view text) {
    return {status, json_content_type,
            nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

HttpReply http_reply(Reply reply) {
    switch (reply.kind) {
    case Reply::Kind::json:
        return {200, json_content_type, std::move(reply.body)};
    case Reply::Kind::bytes:
        return {200, bytes_content_type, std::move(reply.body)};
    case Reply::Kind::error:
        break;
    }
    return http_error(400, reply.body);
}

HttpReply unknown_command_reply(std::string_view name) {
    return http_error(404, "Unknown command: " + std::string(name) + ".");
}

} // namespace veltrine::commands
