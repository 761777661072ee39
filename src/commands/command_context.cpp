#include "command_context.hpp"

#include <veltrine/support/utf8.hpp>

namespace veltrine::commands {

std::string json_text(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::pair<std::string, std::string> save_dialog_start(const std::string& source,
                                                      std::string_view suffix) {
    const std::size_t slash = source.rfind('/');
    const std::string folder = slash == 0 ? "/" : source.substr(0, slash);
    const std::string name = source.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return {folder, utf8_lossy(name.substr(0, dot)) + std::string(suffix)};
}

Reply choose_destination(CommandContext& context, const FileFilter& filter,
                         const std::string& folder, const std::string& proposed_name,
                         file_access::OutputKind kind) {
    const auto chosen = context.dialogs.save_file(filter, folder, proposed_name);
    if (!chosen) {
        return Reply::json("null");
    }
    if (!chosen->path) {
        return Reply::error(std::string(not_a_local_file));
    }
    auto granted = context.access.register_destination(*chosen->path, kind);
    return granted ? Reply::json(json_text(*granted)) : Reply::error(granted.error());
}

} // namespace veltrine::commands
