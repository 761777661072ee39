#include "command_handlers.hpp"

namespace veltrine::commands {

namespace {

Reply json_or_error(const std::expected<std::string, std::string>& answer) {
    return answer ? Reply::json(*answer) : Reply::error(answer.error());
}

} // namespace

Reply preflight_profiles_command(CommandContext& context, const CommandArguments& /*arguments*/) {
    return Reply::json(context.profiles.choices_json());
}

Reply choose_profile_command(CommandContext& context, const CommandArguments& /*arguments*/) {
    const auto chosen = context.dialogs.open_files({"Print profiles", {"json"}});
    if (!chosen || chosen->empty()) {
        return Reply::json("null");
    }
    const auto& path = chosen->front().path;
    if (!path) {
        return Reply::error(std::string(not_a_local_file));
    }
    return json_or_error(context.profiles.open_file(*path));
}

Reply select_profile_command(CommandContext& context, const CommandArguments& arguments) {
    const auto profile = arguments.text("profile");
    return profile ? json_or_error(context.profiles.select(*profile))
                   : Reply::error(profile.error());
}

} // namespace veltrine::commands
