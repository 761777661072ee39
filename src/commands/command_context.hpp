// What every command works with, and the small pieces several commands share.
#pragma once

#include "command_arguments.hpp"
#include "kept_reports.hpp"
#include "plate_handles.hpp"
#include "profile_choices.hpp"

#include <veltrine/commands/dialogs.hpp>
#include <veltrine/commands/reply.hpp>
#include <veltrine/file_access/file_access.hpp>
#include <veltrine/separations/separations_engine.hpp>

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <utility>

namespace veltrine::commands {

struct CommandContext {
    file_access::FileAccess& access;
    Dialogs& dialogs;
    KeptReports& reports;
    ProfileChoices& profiles;
    // The one engine every render goes through, so that renders queue one
    // per processor and share its kept plates.
    separations::SeparationsEngine& engine;
    PlateHandles& plates;
};

// Each command: its arguments decoded, then its work. All run on a worker.
using CommandHandler = Reply (*)(CommandContext&, const CommandArguments&);

inline constexpr std::string_view not_a_local_file =
    "The chosen item is not a file on this computer. Choose a local file.";

// Compact JSON; text that is not UTF-8 shows as U+FFFD.
std::string json_text(const nlohmann::json& value);

// The parent folder of a granted file and the name a save dialog proposes
// for something made from it: "<stem><suffix>" ("Proof.final.pdf" with
// "-edited.pdf" gives "Proof.final-edited.pdf").
std::pair<std::string, std::string> save_dialog_start(const std::string& source,
                                                      std::string_view suffix);

// Asks the save dialog for a destination of the kind and grants it for one
// use; null when cancelled.
Reply choose_destination(CommandContext& context, const FileFilter& filter,
                         const std::string& folder, const std::string& proposed_name,
                         file_access::OutputKind kind);

} // namespace veltrine::commands
