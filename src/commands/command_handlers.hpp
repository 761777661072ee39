// The commands beyond inspection and byte ranges: print profiles, checks
// and the report's export. The table in command_table.cpp names them.
#pragma once

#include "command_context.hpp"

namespace veltrine::commands {

Reply preflight_profiles_command(CommandContext& context, const CommandArguments& arguments);
Reply choose_profile_command(CommandContext& context, const CommandArguments& arguments);
Reply select_profile_command(CommandContext& context, const CommandArguments& arguments);

Reply check_pdfs_command(CommandContext& context, const CommandArguments& arguments);

Reply choose_report_destination_command(CommandContext& context, const CommandArguments& arguments);
Reply export_report_command(CommandContext& context, const CommandArguments& arguments);

} // namespace veltrine::commands
