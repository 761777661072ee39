// The commands beyond a single inspection and byte ranges: batches of
// inspections, print profiles, checks and the report's export. The table in command_table.cpp names
// them.
#pragma once

#include "command_context.hpp"

namespace veltrine::commands {

Reply preflight_profiles_command(CommandContext& context, const CommandArguments& arguments);
Reply choose_profile_command(CommandContext& context, const CommandArguments& arguments);
Reply select_profile_command(CommandContext& context, const CommandArguments& arguments);

Reply start_inspection_command(CommandContext& context, const CommandArguments& arguments);
Reply inspection_answers_command(CommandContext& context, const CommandArguments& arguments);
Reply stop_inspection_command(CommandContext& context, const CommandArguments& arguments);

Reply check_pdfs_command(CommandContext& context, const CommandArguments& arguments);

Reply choose_report_destination_command(CommandContext& context, const CommandArguments& arguments);
Reply export_report_command(CommandContext& context, const CommandArguments& arguments);

} // namespace veltrine::commands
