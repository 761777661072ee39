#include <veltrine/app/application.hpp>
#include <veltrine/app/core_menu.hpp>
#include <veltrine/app/update_feed.hpp>
#include <veltrine/commands/command_table.hpp>
#include <veltrine/commands/opened_paths.hpp>
#include <veltrine/commands/settings_location.hpp>
#include <veltrine/file_access/file_access.hpp>

#include <cstdio>
#include <memory>

namespace veltrine::app {
namespace {

constexpr std::string_view drop_event = "veltrine://drop-pdfs";
constexpr std::string_view open_paths_event = "veltrine://open-paths";

} // namespace

std::expected<void, std::string> add_core_menu_items(shell::MenuBar& menu_bar) {
    for (const auto& item : core_menu_items) {
        shell::Submenu* submenu = menu_bar.find_submenu(item.menu_title);
        if (submenu == nullptr) {
            continue; // a platform without that menu gets no item there
        }
        auto inserted =
            submenu->insert(item.position, {.id = std::string(item.id),
                                            .label = std::string(item.label),
                                            .accelerator = std::string(item.accelerator)});
        if (!inserted) {
            return inserted;
        }
        if (item.separator_after) {
            if (auto separated = submenu->insert_separator(item.position + 1); !separated) {
                return separated;
            }
        }
    }
    return {};
}

void send_menu_event(shell::Shell& shell, std::string_view id) {
    if (const auto event = menu_event_for(id)) {
        shell.emit(*event, "null");
    }
}

void handle_window_event(shell::Shell& shell, const shell::WindowEvent& event) {
    if (event.kind != shell::WindowEvent::Kind::files_dropped) {
        return;
    }
    auto* access = shell.state().find<file_access::FileAccess>();
    if (access == nullptr) {
        return;
    }
    auto queued = shell.blocking_pool().run([&shell, access, paths = event.paths] {
        shell.emit(drop_event, commands::drop_event_payload(*access, paths));
    });
    if (!queued) {
        shell.emit(drop_event, commands::drop_event_error_payload(queued.error()));
    }
}

void handle_opened_files(shell::Shell& shell, std::vector<commands::DialogEntry> handed) {
    auto* access = shell.state().find<file_access::FileAccess>();
    if (access == nullptr) {
        return;
    }
    auto queued = shell.blocking_pool().run([&shell, access, handed = std::move(handed)] {
        shell.emit(open_paths_event, commands::opened_paths_payload(
                                         commands::register_opened_paths(*access, handed)));
    });
    if (!queued) {
        shell.emit(open_paths_event,
                   commands::opened_paths_payload({.paths = {}, .errors = {queued.error()}}));
    }
}

shell::CommandHandler command_handler() {
    // The table refers to the registry, the dialogs and the workers, which
    // all live as long as the shell; it is made on the first command.
    auto table = std::make_shared<std::unique_ptr<commands::CommandTable>>();
    return [table](shell::Shell& shell, std::string_view name, std::string_view arguments,
                   commands::Responder respond) {
        if (!*table) {
            auto* access = shell.state().find<file_access::FileAccess>();
            auto* dialogs = shell.dialogs();
            if (access == nullptr || dialogs == nullptr) {
                return false;
            }
            *table = std::make_unique<commands::CommandTable>(
                *access, *dialogs, shell.blocking_pool(), commands::settings_file_location());
        }
        return (*table)->dispatch(name, arguments, std::move(respond));
    };
}

shell::ShellBuilder assemble_application(const AppConfiguration& configuration) {
    shell::ShellBuilder builder;
    builder.manage(std::make_shared<file_access::FileAccess>());
    builder.with_dialogs().with_process_control();
    if (auto feed = configured_update_feed(configuration.updater)) {
        builder.with_updater(std::move(feed).value());
    }
    builder
        .setup([](shell::Shell& /*shell*/, shell::MenuBar& menu_bar) {
            return add_core_menu_items(menu_bar);
        })
        .on_menu_event(send_menu_event)
        .on_window_event(handle_window_event)
        .on_open(handle_opened_files)
        .on_command(command_handler());
    return builder;
}

int run_application(shell::ShellBuilder builder, const AppConfiguration& configuration,
                    std::vector<std::string> arguments) {
    auto outcome = std::move(builder).run(configuration, {.resource_root = page_resource_root},
                                          std::move(arguments));
    if (!outcome) {
        std::fprintf(stderr, "error while running Veltrine: %s\n", outcome.error().c_str());
        return 1;
    }
    return *outcome;
}

} // namespace veltrine::app
