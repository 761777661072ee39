#include "gtk_shell.hpp"

#include "main_thread.hpp"
#include "main_window.hpp"
#include "menu_model.hpp"

#include <nlohmann/json.hpp>

namespace veltrine::shell::gtk {

GtkShell::GtkShell(ShellParts parts, app::AppConfiguration configuration, PageAssets assets,
                   GtkApplication* application)
    : Shell(std::move(parts.state)), parts_(std::move(parts)),
      configuration_(std::move(configuration)), assets_(std::move(assets)),
      application_(application) {
    if (parts_.dialogs) {
        dialogs_ = std::make_unique<NativeDialogs>([this] { return window_; });
    }
    if (parts_.updater) {
        updates_ =
            std::make_unique<UpdateService>(*parts_.updater, configuration_.identity.version);
    }
}

void GtkShell::check_for_update(commands::Responder respond) {
    updates_->check(pool_, std::move(respond));
}

void GtkShell::install_update(commands::Responder respond) {
    updates_->install(
        pool_, [this](std::string payload) { emit(update_progress_event, std::move(payload)); },
        std::move(respond));
}

GtkShell::~GtkShell() {
    shut_down();
}

void GtkShell::shut_down() {
    if (dialogs_) {
        dialogs_->shut_down();
    }
    if (updates_) {
        updates_->cancel();
    }
    pool_.shut_down();
}

namespace {

void evaluate(WebKitWebView* web_view, const std::string& script) {
    webkit_web_view_evaluate_javascript(web_view, script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

} // namespace

void GtkShell::emit(std::string_view event, std::string payload_json) {
    // The page's bridge defines __veltrineEvent when its script runs, which
    // can be after the page has loaded; what comes before waits in a list
    // that the bridge then takes over. Events sent before the page has
    // loaded wait here, so that they reach the page's own window. A page
    // that does not listen to an event misses it.
    const std::string name = nlohmann::json(std::string(event))
                                 .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const std::string arguments = name + ", " + payload_json;
    std::string script = "window.__veltrineEvent ? window.__veltrineEvent(" + arguments +
                         ") : (window.__veltrineEarlyEvents = window.__veltrineEarlyEvents || "
                         "[]).push([" +
                         arguments + "]);";
    run_on_main_thread([this, script = std::move(script)]() mutable {
        if (!page_loaded_) {
            held_events_.push_back(std::move(script));
        } else if (web_view_ != nullptr) {
            evaluate(web_view_, script);
        }
    });
}

void GtkShell::page_loaded() {
    page_loaded_ = true;
    std::vector<std::string> held;
    held.swap(held_events_);
    if (web_view_ != nullptr) {
        for (const auto& script : held) {
            evaluate(web_view_, script);
        }
    }
}

void GtkShell::exit(int code) {
    run_on_main_thread([this, code] {
        exit_code_ = code;
        g_application_quit(G_APPLICATION(application_));
    });
}

std::expected<void, std::string> GtkShell::start_window_drag() {
    if (window_ == nullptr || !press_.held || press_.button != GDK_BUTTON_PRIMARY ||
        press_.device == nullptr) {
        return std::unexpected("The window can be moved only while the mouse button is held.");
    }
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
    if (surface == nullptr || !GDK_IS_TOPLEVEL(surface)) {
        return std::unexpected("The window cannot be moved now.");
    }
    gdk_toplevel_begin_move(GDK_TOPLEVEL(surface), press_.device, static_cast<int>(press_.button),
                            press_.x, press_.y, press_.time);
    press_.held = false;
    return {};
}

void GtkShell::activate() {
    if (window_ != nullptr) {
        gtk_window_present(window_);
        return;
    }
    // GtkApplication finds the icon among the program's own resources.
    gtk_window_set_default_icon_name(configuration_.identity.identifier.c_str());
    MenuBar menu_bar = MenuBar::standard(configuration_.identity.product_name);
    if (parts_.setup) {
        if (auto ready = parts_.setup(*this, menu_bar); !ready) {
            failure_ = ready.error();
            g_application_quit(G_APPLICATION(application_));
            return;
        }
    }
    GMenuModel* menu_model = install_menu(*this, menu_bar);
    auto built = build_main_window(*this, menu_model, parts_.page_scripts);
    g_object_unref(menu_model);
    window_ = built.window;
    web_view_ = built.web_view;
    g_signal_connect_swapped(window_, "destroy", G_CALLBACK(+[](GtkShell* shell) {
                                 shell->window_ = nullptr;
                                 shell->web_view_ = nullptr;
                             }),
                             this);
    g_signal_connect(web_view_, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent load, gpointer data) {
                         if (load == WEBKIT_LOAD_FINISHED) {
                             static_cast<GtkShell*>(data)->page_loaded();
                         }
                     }),
                     this);
    gtk_window_present(window_);
}

void GtkShell::files_opened(std::vector<commands::DialogEntry> handed) {
    activate();
    if (window_ == nullptr) {
        return; // the start failed and the application is ending
    }
    if (parts_.open_handler) {
        parts_.open_handler(*this, std::move(handed));
    }
}

void GtkShell::menu_item_chosen(std::string_view id) {
    if (parts_.menu_handler) {
        parts_.menu_handler(*this, id);
    }
}

void GtkShell::files_dropped(std::vector<std::string> paths) {
    if (parts_.window_event_handler) {
        parts_.window_event_handler(*this, WindowEvent{.kind = WindowEvent::Kind::files_dropped,
                                                       .window_label = configuration_.window.label,
                                                       .paths = std::move(paths)});
    }
}

bool GtkShell::answer_ipc(const std::string& name, const std::string& arguments,
                          commands::Responder respond) {
    if (answer_facility(*this, name, arguments, respond)) {
        return true;
    }
    return !name.starts_with(facility_prefix) && parts_.command_handler &&
           parts_.command_handler(*this, name, arguments, std::move(respond));
}

} // namespace veltrine::shell::gtk
