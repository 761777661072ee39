// What a command answers: a JSON value, raw bytes or one error text.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace veltrine::commands {

struct Reply {
    enum class Kind { json, bytes, error };

    Kind kind = Kind::json;
    // The JSON text, the raw bytes, or the error text.
    std::string body;

    static Reply json(std::string text) { return {Kind::json, std::move(text)}; }
    static Reply bytes(std::string data) { return {Kind::bytes, std::move(data)}; }
    static Reply error(std::string text) { return {Kind::error, std::move(text)}; }
};

// Answers one invocation, exactly once, from whatever thread finished it.
using Responder = std::function<void(Reply)>;

} // namespace veltrine::commands
