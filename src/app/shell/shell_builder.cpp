#include "run_shell.hpp"

#include <veltrine/shell/shell.hpp>

namespace veltrine::shell {

ShellBuilder& ShellBuilder::with_dialogs() {
    parts_.dialogs = true;
    return *this;
}

ShellBuilder& ShellBuilder::with_process_control() {
    parts_.process_control = true;
    return *this;
}

ShellBuilder& ShellBuilder::with_updater(app::UpdaterSettings settings) {
    parts_.updater = std::move(settings);
    return *this;
}

ShellBuilder& ShellBuilder::setup(SetupStep step) {
    parts_.setup = std::move(step);
    return *this;
}

ShellBuilder& ShellBuilder::on_menu_event(MenuHandler handler) {
    parts_.menu_handler = std::move(handler);
    return *this;
}

ShellBuilder& ShellBuilder::on_window_event(WindowEventHandler handler) {
    parts_.window_event_handler = std::move(handler);
    return *this;
}

ShellBuilder& ShellBuilder::on_open(OpenHandler handler) {
    parts_.open_handler = std::move(handler);
    return *this;
}

ShellBuilder& ShellBuilder::on_command(CommandHandler handler) {
    parts_.command_handler = std::move(handler);
    return *this;
}

ShellBuilder& ShellBuilder::add_page_script(std::string source) {
    parts_.page_scripts.push_back(std::move(source));
    return *this;
}

std::expected<int, std::string> ShellBuilder::run(const app::AppConfiguration& configuration,
                                                  const PageAssets& assets,
                                                  std::vector<std::string> arguments) && {
    return run_shell(std::move(parts_), configuration, assets, std::move(arguments));
}

} // namespace veltrine::shell
