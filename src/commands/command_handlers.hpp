// The commands beyond inspection and byte ranges: print profiles, checks,
// the report's export and separations. The table in command_table.cpp names them.
#pragma once

#include "command_context.hpp"

namespace veltrine::commands {

Reply preflight_profiles_command(CommandContext& context, const CommandArguments& arguments);
Reply choose_profile_command(CommandContext& context, const CommandArguments& arguments);
Reply select_profile_command(CommandContext& context, const CommandArguments& arguments);

Reply check_pdfs_command(CommandContext& context, const CommandArguments& arguments);

Reply choose_report_destination_command(CommandContext& context, const CommandArguments& arguments);
Reply export_report_command(CommandContext& context, const CommandArguments& arguments);

Reply render_separations_command(CommandContext& context, const CommandArguments& arguments);
Reply read_separation_plate_command(CommandContext& context, const CommandArguments& arguments);
Reply read_packed_separation_plate_command(CommandContext& context,
                                           const CommandArguments& arguments);
Reply read_packed_separation_plates_command(CommandContext& context,
                                            const CommandArguments& arguments);
Reply release_separation_plates_command(CommandContext& context, const CommandArguments& arguments);
Reply separations_coverage_command(CommandContext& context, const CommandArguments& arguments);

} // namespace veltrine::commands
