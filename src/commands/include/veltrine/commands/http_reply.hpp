// How a command's reply travels over HTTP, the same in the app's scheme
// handler, the loopback harness and the fuzzer: JSON and raw bytes with 200,
// an error as its text in a JSON string with a 4xx status.
#pragma once

#include <veltrine/commands/reply.hpp>

#include <string>
#include <string_view>

namespace veltrine::commands {

struct HttpReply {
    int status = 200;
    std::string_view content_type;
    std::string body;
};

// UTF-8, said with the charset (an HTTP library may otherwise compress a
// bare "application/json" body, which costs more than it saves locally).
inline constexpr std::string_view json_content_type = "application/json; charset=utf-8";
inline constexpr std::string_view bytes_content_type = "application/octet-stream";

// A command's reply: errors answer 400.
HttpReply http_reply(Reply reply);

// An error text with the given status, its body a JSON string.
HttpReply http_error(int status, std::string_view text);

// The 404 for a name that is no command.
HttpReply unknown_command_reply(std::string_view name);

} // namespace veltrine::commands
