#include "../run_shell.hpp"

#include "gtk_shell.hpp"
#include "main_thread.hpp"
#include "page_scheme.hpp"

#include <cstdio>
#include <gtk/gtk.h>

namespace veltrine::shell {
namespace {

struct Start {
    gtk::GtkShell* shell;
    std::string version_line; // "Veltrine 0.1.3"
    std::optional<std::string> failure;
};

const GOptionEntry command_line_options[] = {
    {"version", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE, nullptr, "Show the version and quit",
     nullptr},
    {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
};

// After the command line is read ("--help" has answered already) and before
// the application registers: "--version" answers here, and without a
// display this start ends, having nowhere to show a window.
gint on_local_options(GApplication* /*application*/, GVariantDict* options, gpointer data) {
    auto* start = static_cast<Start*>(data);
    if (g_variant_dict_contains(options, "version")) {
        std::printf("%s\n", start->version_line.c_str());
        return 0;
    }
    if (!gtk_init_check()) {
        start->failure = "There is no display to open the window on.";
        return 1;
    }
    return -1;
}

// The first start only, once GTK is ready: the page's scheme is served.
void on_startup(GApplication* /*application*/, gpointer data) {
    gtk::register_page_scheme(*static_cast<Start*>(data)->shell);
}

void on_activate(GApplication* /*application*/, gpointer data) {
    static_cast<Start*>(data)->shell->activate();
}

void on_open(GApplication* /*application*/, GFile** files, gint count, const gchar* /*hint*/,
             gpointer data) {
    std::vector<commands::DialogEntry> handed;
    for (gint index = 0; index < count; ++index) {
        commands::DialogEntry entry;
        if (char* path = g_file_get_path(files[index]); path != nullptr) {
            entry.path = path;
            g_free(path);
        }
        handed.push_back(std::move(entry));
    }
    static_cast<Start*>(data)->shell->files_opened(std::move(handed));
}

} // namespace

std::expected<int, std::string> run_shell(ShellParts parts,
                                          const app::AppConfiguration& configuration,
                                          const PageAssets& assets,
                                          std::vector<std::string> arguments) {
    // One application per user session, found on the session bus: a later
    // start passes its files to the running one and ends. Without a session
    // bus GLib runs each start on its own.
    GtkApplication* application =
        gtk_application_new(configuration.identity.identifier.c_str(), G_APPLICATION_HANDLES_OPEN);
    g_application_add_main_option_entries(G_APPLICATION(application), command_line_options);
    g_application_set_option_context_parameter_string(G_APPLICATION(application), "[FILE|FOLDER…]");
    g_application_set_option_context_summary(
        G_APPLICATION(application),
        "Checks PDF files before they go to print. Opens each PDF FILE given, and the PDFs "
        "below each FOLDER; when Veltrine is running already, its window opens them.");

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    std::expected<int, std::string> outcome = 0;
    {
        gtk::GtkShell shell(std::move(parts), configuration, assets, application);
        Start start{.shell = &shell,
                    .version_line =
                        configuration.identity.product_name + " " + configuration.identity.version,
                    .failure = std::nullopt};
        g_signal_connect(application, "handle-local-options", G_CALLBACK(on_local_options), &start);
        g_signal_connect(application, "startup", G_CALLBACK(on_startup), &start);
        g_signal_connect(application, "activate", G_CALLBACK(on_activate), &start);
        g_signal_connect(application, "open", G_CALLBACK(on_open), &start);
        const int status = g_application_run(G_APPLICATION(application),
                                             static_cast<int>(arguments.size()), argv.data());
        // Nothing posted to the main thread runs any more; workers still
        // running are let finish (dialogs answered as cancelled, transfers
        // stopped) and what they posted is dropped here, before the shell
        // and the web view go away.
        gtk::close_main_thread_jobs();
        shell.shut_down();
        gtk::discard_main_thread_jobs();
        if (start.failure.has_value()) {
            outcome = std::unexpected(*start.failure);
        } else if (const auto& failure = shell.failure(); failure.has_value()) {
            outcome = std::unexpected(*failure);
        } else if (status != 0) {
            outcome = status; // the command line was refused, and GLib said why
        } else {
            outcome = shell.exit_code();
        }
    }
    g_object_unref(application);
    return outcome;
}

} // namespace veltrine::shell
