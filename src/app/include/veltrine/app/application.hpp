// The application assembled on the shell: the registry as shared state, the
// native dialogs, process control, the updater when the feed is configured,
// the menu, the drop handling and the command table.
#pragma once

#include <veltrine/app/app_configuration.hpp>
#include <veltrine/shell/shell.hpp>

#include <expected>
#include <string>
#include <vector>

namespace veltrine::app {

// Where the page's files are built into the executable.
inline constexpr const char* page_resource_root = "/com/veltrine/desktop/page";

// Everything registered and installed, ready to run.
shell::ShellBuilder assemble_application(const AppConfiguration& configuration);

// The setup step: the standard menu bar with the core's items.
std::expected<void, std::string> add_core_menu_items(shell::MenuBar& menu_bar);

// The menu handler: sends the event of a core item; ignores other ids.
void send_menu_event(shell::Shell& shell, std::string_view id);

// The window event handler: a drop of files becomes a drop job on a
// blocking worker, which sends "veltrine://drop-pdfs".
void handle_window_event(shell::Shell& shell, const shell::WindowEvent& event);

// The open handler: files and folders handed over from outside are granted
// on a blocking worker as a dialog's answer would be, which then sends
// "veltrine://open-paths" with the granted paths and the errors.
void handle_opened_files(shell::Shell& shell, std::vector<commands::DialogEntry> handed);

// The command handler: the command table over the registry, the shell's
// dialogs and its blocking workers.
shell::CommandHandler command_handler();

// Runs the assembled application with the command line (`arguments`, the
// program's name first) until it quits; answers the process's exit status.
// Failures are reported on standard error.
int run_application(shell::ShellBuilder builder, const AppConfiguration& configuration,
                    std::vector<std::string> arguments);

} // namespace veltrine::app
