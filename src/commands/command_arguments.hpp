// Decoding a command's arguments, with the bridge's own errors for a missing
// key or a value of the wrong type.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrine::commands {

class CommandArguments {
public:
    // Parses the JSON text of the arguments object.
    static std::expected<CommandArguments, std::string> parse(std::string_view command,
                                                              std::string_view text);

    [[nodiscard]] std::expected<std::string, std::string> text(const char* key) const;
    // A string, or nothing for null.
    [[nodiscard]] std::expected<std::optional<std::string>, std::string>
    text_or_null(const char* key) const;
    [[nodiscard]] std::expected<std::uint64_t, std::string> u64(const char* key) const;
    // A whole number of at least 0, or nothing for null.
    [[nodiscard]] std::expected<std::optional<std::uint64_t>, std::string>
    u64_or_null(const char* key) const;
    [[nodiscard]] std::expected<bool, std::string> boolean(const char* key) const;
    // An array of strings, at most `most` of them and at least one.
    [[nodiscard]] std::expected<std::vector<std::string>, std::string>
    text_list(const char* key, std::size_t most) const;

private:
    CommandArguments(std::string command, nlohmann::json object)
        : command_(std::move(command)), object_(std::move(object)) {}

    std::string command_;
    nlohmann::json object_;
};

} // namespace veltrine::commands
