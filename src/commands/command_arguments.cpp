#include "command_arguments.hpp"

namespace veltrine::commands {

std::expected<CommandArguments, std::string> CommandArguments::parse(std::string_view command,
                                                                     std::string_view text) {
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return CommandArguments(std::string(command), nlohmann::json::object());
    }
    nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
    if (object.is_discarded() || !object.is_object()) {
        return std::unexpected("Invalid arguments for command " + std::string(command) +
                               ": expected a JSON object.");
    }
    return CommandArguments(std::string(command), std::move(object));
}

std::expected<std::string, std::string> CommandArguments::text(const char* key) const {
    const auto found = object_.find(key);
    if (found == object_.end()) {
        return std::unexpected("Command " + command_ + " is missing the argument " + key + ".");
    }
    if (!found->is_string()) {
        return std::unexpected("Command " + command_ + " needs the argument " + key +
                               " as a string.");
    }
    return found->get<std::string>();
}

std::expected<std::optional<std::string>, std::string>
CommandArguments::text_or_null(const char* key) const {
    const auto found = object_.find(key);
    if (found != object_.end() && found->is_null()) {
        return std::nullopt;
    }
    const auto given = text(key);
    if (!given && found != object_.end()) {
        return std::unexpected("Command " + command_ + " needs the argument " + key +
                               " as a string or null.");
    }
    return given;
}

std::expected<std::uint64_t, std::string> CommandArguments::u64(const char* key) const {
    const auto found = object_.find(key);
    if (found == object_.end()) {
        return std::unexpected("Command " + command_ + " is missing the argument " + key + ".");
    }
    // Only a whole, non-negative JSON number that fits in 64 bits is taken;
    // 5.0, -1 and 1e3 are refused alike.
    if (!found->is_number_unsigned()) {
        return std::unexpected("Command " + command_ + " needs the argument " + key +
                               " as a whole number of at least 0.");
    }
    return found->get<std::uint64_t>();
}

std::expected<std::optional<std::uint64_t>, std::string>
CommandArguments::u64_or_null(const char* key) const {
    const auto found = object_.find(key);
    if (found != object_.end() && found->is_null()) {
        return std::nullopt;
    }
    const auto given = u64(key);
    if (!given && found != object_.end()) {
        return std::unexpected("Command " + command_ + " needs the argument " + key +
                               " as a whole number of at least 0 or null.");
    }
    return given;
}

std::expected<bool, std::string> CommandArguments::boolean(const char* key) const {
    const auto found = object_.find(key);
    if (found == object_.end()) {
        return std::unexpected("Command " + command_ + " is missing the argument " + key + ".");
    }
    if (!found->is_boolean()) {
        return std::unexpected("Command " + command_ + " needs the argument " + key +
                               " as true or false.");
    }
    return found->get<bool>();
}

std::expected<std::vector<std::string>, std::string>
CommandArguments::text_list(const char* key, std::size_t most) const {
    const auto found = object_.find(key);
    if (found == object_.end()) {
        return std::unexpected("Command " + command_ + " is missing the argument " + key + ".");
    }
    const std::string wanted = "Command " + command_ + " needs the argument " + key +
                               " as a list of 1 to " + std::to_string(most) + " strings.";
    if (!found->is_array() || found->empty() || found->size() > most) {
        return std::unexpected(wanted);
    }
    std::vector<std::string> texts;
    texts.reserve(found->size());
    for (const auto& item : *found) {
        if (!item.is_string()) {
            return std::unexpected(wanted);
        }
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

} // namespace veltrine::commands
