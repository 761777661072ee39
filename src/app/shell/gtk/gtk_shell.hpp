// The shell on GTK 4 and WebKitGTK 6.0: one application window whose web
// view shows the page from the executable's resources.
#pragma once

#include "../shell_facilities.hpp"
#include "../update_service.hpp"
#include "native_dialogs.hpp"

#include <veltrine/shell/shell.hpp>

#include <gtk/gtk.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <webkit/webkit.h>

namespace veltrine::shell::gtk {

// The press of a mouse button in the window that a window move may start
// from.
struct MousePress {
    GdkDevice* device = nullptr;
    guint button = 0;
    double x = 0; // surface coordinates
    double y = 0;
    guint32 time = 0;
    bool held = false;
};

class GtkShell final : public Shell, public FacilityHost {
public:
    GtkShell(ShellParts parts, app::AppConfiguration configuration, PageAssets assets,
             GtkApplication* application);
    GtkShell(const GtkShell&) = delete;
    GtkShell& operator=(const GtkShell&) = delete;
    ~GtkShell() override;

    // Shell
    void emit(std::string_view event, std::string payload_json) override;
    commands::BlockingPool& blocking_pool() override { return pool_; }
    commands::Dialogs* dialogs() override { return dialogs_.get(); }
    void exit(int code) override;

    // FacilityHost
    std::string version() const override { return configuration_.identity.version; }
    bool updater_configured() const override { return parts_.updater.has_value(); }
    bool process_control() const override { return parts_.process_control; }
    std::expected<void, std::string> start_window_drag() override;
    void check_for_update(commands::Responder respond) override;
    void install_update(commands::Responder respond) override;

    // Main thread: builds and shows the main window (the application's
    // "activate"). A failing setup step ends the run with its error.
    void activate();
    // Main thread, after the loop: pending dialogs are answered as
    // cancelled, transfers of the updater stopped, jobs not yet started
    // dropped and the running ones waited for, so that no job outlives what
    // it uses.
    void shut_down();

    // Main thread: the handlers of the program.
    void menu_item_chosen(std::string_view id);
    void files_dropped(std::vector<std::string> paths);
    // Files and folders handed over from outside: the window is shown (or
    // brought to the front) first.
    void files_opened(std::vector<commands::DialogEntry> handed);
    // The page has loaded: the events held for it are sent, in order.
    void page_loaded();
    void record_press(const MousePress& press) { press_ = press; }
    void record_release() { press_.held = false; }

    // Main thread: a page request under "/ipc/" with its whole body read.
    // False, without answering, for a name that is neither a facility nor
    // a command.
    bool answer_ipc(const std::string& name, const std::string& arguments,
                    commands::Responder respond);

    const app::AppConfiguration& configuration() const { return configuration_; }
    const PageAssets& assets() const { return assets_; }
    GtkApplication* application() const { return application_; }
    GtkWindow* window() const { return window_; }
    WebKitWebView* web_view() const { return web_view_; }
    const std::optional<std::string>& failure() const { return failure_; }
    int exit_code() const { return exit_code_; }

private:
    ShellParts parts_;
    app::AppConfiguration configuration_;
    PageAssets assets_;
    GtkApplication* application_;
    GtkWindow* window_ = nullptr;       // weak: cleared when destroyed
    WebKitWebView* web_view_ = nullptr; // weak: cleared with the window
    std::unique_ptr<NativeDialogs> dialogs_;
    std::unique_ptr<UpdateService> updates_;
    // Declared after what its jobs use, so that it is gone first.
    commands::BlockingPool pool_;
    MousePress press_;
    // Main thread: events sent before the page had loaded, which it could
    // not yet receive (the files handed over at start among them).
    bool page_loaded_ = false;
    std::vector<std::string> held_events_;
    std::optional<std::string> failure_;
    int exit_code_ = 0;
};

} // namespace veltrine::shell::gtk
