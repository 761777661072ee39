// What the program relies on from its desktop shell: one main window with a
// web view that shows the embedded page, the menu bar, the IPC bridge to the
// page, native dialogs, process control and a pool of blocking workers.
// No toolkit type appears here; each platform has its backend folder.
#pragma once

#include <veltrine/app/app_configuration.hpp>
#include <veltrine/app/update_feed.hpp>
#include <veltrine/commands/blocking_pool.hpp>
#include <veltrine/commands/dialogs.hpp>
#include <veltrine/commands/reply.hpp>
#include <veltrine/shell/menu_bar.hpp>
#include <veltrine/shell/shared_state.hpp>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrine::shell {

// A window event that the program may handle; the shell handles the rest.
struct WindowEvent {
    enum class Kind { files_dropped };
    Kind kind = Kind::files_dropped;
    std::string window_label;
    std::vector<std::string> paths; // in the order the platform delivered them
};

// The running shell, as handlers and commands see it.
class Shell {
public:
    virtual ~Shell() = default;

    // Sends an event with a JSON payload to every listener of the page.
    // Callable from any thread; a page that is not listening misses it.
    virtual void emit(std::string_view event, std::string payload_json) = 0;

    virtual commands::BlockingPool& blocking_pool() = 0;

    // The native dialogs, or null when they were not registered.
    virtual commands::Dialogs* dialogs() = 0;

    // Ends the application with `code`; callable from any thread.
    virtual void exit(int code) = 0;

    const SharedState& state() const { return state_; }

protected:
    explicit Shell(SharedState state) : state_(std::move(state)) {}

private:
    SharedState state_;
};

// Runs once after the main window exists; a failure stops the start.
using SetupStep = std::function<std::expected<void, std::string>(Shell&, MenuBar&)>;
using MenuHandler = std::function<void(Shell&, std::string_view id)>;
using WindowEventHandler = std::function<void(Shell&, const WindowEvent&)>;
// Files and folders handed to the application from outside: on its command
// line, by the file manager, or by a later start, which passes them to the
// application already running and ends. Called on the main thread once the
// main window is shown, with each location as a dialog answers it.
using OpenHandler = std::function<void(Shell&, std::vector<commands::DialogEntry> handed)>;
// Answers whether it handled the name; when it did, `respond` is called
// exactly once, from any thread.
using CommandHandler = std::function<bool(Shell&, std::string_view name, std::string_view arguments,
                                          commands::Responder)>;

// Where the page's files are built into the executable.
struct PageAssets {
    std::string resource_root; // "/com/veltrine/desktop/page"
};

struct ShellParts {
    SharedState state;
    bool dialogs = false;
    bool process_control = false;
    std::optional<app::UpdaterSettings> updater;
    SetupStep setup;
    MenuHandler menu_handler;
    WindowEventHandler window_event_handler;
    OpenHandler open_handler;
    CommandHandler command_handler;
    std::vector<std::string> page_scripts;
};

class ShellBuilder {
public:
    template <class T>
    ShellBuilder& manage(std::shared_ptr<T> value) {
        parts_.state.manage(std::move(value));
        return *this;
    }
    ShellBuilder& with_dialogs();
    ShellBuilder& with_process_control();
    ShellBuilder& with_updater(app::UpdaterSettings settings);
    ShellBuilder& setup(SetupStep step);
    ShellBuilder& on_menu_event(MenuHandler handler);
    ShellBuilder& on_window_event(WindowEventHandler handler);
    ShellBuilder& on_open(OpenHandler handler);
    ShellBuilder& on_command(CommandHandler handler);
    // A script run in the page before the page's own scripts, outside its
    // content security policy. For probes that watch the page from inside.
    ShellBuilder& add_page_script(std::string source);

    // Reads the command line (`arguments`, the program's name first):
    // "--help" and "--version" answer on standard output and end the run;
    // anything else names files and folders to open. One application runs
    // per user session: a later start hands its files to it and ends.
    // Otherwise opens the main window, runs the event loop on this thread
    // until the application quits and answers its exit code, or the error
    // that kept it from running.
    std::expected<int, std::string> run(const app::AppConfiguration& configuration,
                                        const PageAssets& assets,
                                        std::vector<std::string> arguments) &&;

private:
    ShellParts parts_;
};

} // namespace veltrine::shell
