#include "menu_model.hpp"

#include "../third_party_notices.hpp"
#include "gtk_shell.hpp"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrine::shell::gtk {
namespace {

constexpr const char* core_action = "menu-item";

struct StandardAction {
    StandardItem item;
    const char* name;
    void (*activate)(GtkShell&);
};

void run_editing_command(GtkShell& shell, const char* command) {
    if (shell.web_view() != nullptr) {
        webkit_web_view_execute_editing_command(shell.web_view(), command);
    }
}

// The About dialog names the licence, and links to the list of the
// third-party code with its licences where that list is found.
void show_about(GtkShell& shell) {
    const auto& identity = shell.configuration().identity;
    std::string notices_uri;
    if (const auto notices = third_party_notices()) {
        if (char* uri = g_filename_to_uri(notices->c_str(), nullptr, nullptr)) {
            notices_uri = uri;
            g_free(uri);
        }
    }
    gtk_show_about_dialog(shell.window(), "program-name", identity.product_name.c_str(), "version",
                          identity.version.c_str(), "comments", identity.description.c_str(),
                          "logo-icon-name", identity.identifier.c_str(), "license-type",
                          GTK_LICENSE_APACHE_2_0, "website",
                          notices_uri.empty() ? nullptr : notices_uri.c_str(), "website-label",
                          "Third-party notices", nullptr);
}

void toggle_full_screen(GtkShell& shell) {
    if (GtkWindow* window = shell.window()) {
        if (gtk_window_is_fullscreen(window)) {
            gtk_window_unfullscreen(window);
        } else {
            gtk_window_fullscreen(window);
        }
    }
}

void toggle_zoom(GtkShell& shell) {
    if (GtkWindow* window = shell.window()) {
        if (gtk_window_is_maximized(window)) {
            gtk_window_unmaximize(window);
        } else {
            gtk_window_maximize(window);
        }
    }
}

constexpr std::array<StandardAction, 12> standard_actions{{
    {StandardItem::about, "about", show_about},
    {StandardItem::quit, "quit",
     [](GtkShell& shell) { g_application_quit(G_APPLICATION(shell.application())); }},
    {StandardItem::close_window, "close-window",
     [](GtkShell& shell) {
         if (shell.window() != nullptr) {
             gtk_window_close(shell.window());
         }
     }},
    {StandardItem::undo, "undo",
     [](GtkShell& shell) { run_editing_command(shell, WEBKIT_EDITING_COMMAND_UNDO); }},
    {StandardItem::redo, "redo",
     [](GtkShell& shell) { run_editing_command(shell, WEBKIT_EDITING_COMMAND_REDO); }},
    {StandardItem::cut, "cut",
     [](GtkShell& shell) { run_editing_command(shell, WEBKIT_EDITING_COMMAND_CUT); }},
    {StandardItem::copy, "copy",
     [](GtkShell& shell) { run_editing_command(shell, WEBKIT_EDITING_COMMAND_COPY); }},
    {StandardItem::paste, "paste",
     [](GtkShell& shell) { run_editing_command(shell, WEBKIT_EDITING_COMMAND_PASTE); }},
    {StandardItem::select_all, "select-all",
     [](GtkShell& shell) { run_editing_command(shell, WEBKIT_EDITING_COMMAND_SELECT_ALL); }},
    {StandardItem::full_screen, "full-screen", toggle_full_screen},
    {StandardItem::minimize, "minimize",
     [](GtkShell& shell) {
         if (shell.window() != nullptr) {
             gtk_window_minimize(shell.window());
         }
     }},
    {StandardItem::zoom, "zoom", toggle_zoom},
}};

const StandardAction* standard_action(StandardItem item) {
    for (const auto& action : standard_actions) {
        if (action.item == item) {
            return &action;
        }
    }
    return nullptr;
}

void set_accelerator(GtkApplication* application, const std::string& detailed_action,
                     std::string_view text) {
    if (text.empty()) {
        return;
    }
    const auto accelerator = parse_accelerator(text);
    if (!accelerator) {
        return; // plain items were checked when inserted; standard ones are fixed
    }
    const std::vector<std::string> texts = gtk_accelerators(*accelerator);
    std::vector<const char*> accelerators;
    accelerators.reserve(texts.size() + 1);
    for (const auto& gtk_text : texts) {
        accelerators.push_back(gtk_text.c_str());
    }
    accelerators.push_back(nullptr);
    gtk_application_set_accels_for_action(application, detailed_action.c_str(),
                                          accelerators.data());
}

void add_actions(GtkShell& shell) {
    GActionMap* map = G_ACTION_MAP(shell.application());
    GSimpleAction* chosen = g_simple_action_new(core_action, G_VARIANT_TYPE_STRING);
    g_signal_connect(
        chosen, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant* id, gpointer data) {
            static_cast<GtkShell*>(data)->menu_item_chosen(g_variant_get_string(id, nullptr));
        }),
        &shell);
    g_action_map_add_action(map, G_ACTION(chosen));
    g_object_unref(chosen);
    for (const auto& standard : standard_actions) {
        GSimpleAction* action = g_simple_action_new(standard.name, nullptr);
        g_signal_connect(action, "activate",
                         G_CALLBACK(+[](GSimpleAction* self, GVariant*, gpointer data) {
                             const char* name = g_action_get_name(G_ACTION(self));
                             for (const auto& known : standard_actions) {
                                 if (g_strcmp0(known.name, name) == 0) {
                                     known.activate(*static_cast<GtkShell*>(data));
                                 }
                             }
                         }),
                         &shell);
        g_action_map_add_action(map, G_ACTION(action));
        g_object_unref(action);
        set_accelerator(shell.application(), std::string("app.") + standard.name,
                        standard_item_accelerator(standard.item));
    }
}

GMenuItem* plain_menu_item(GtkShell& shell, const PlainItem& plain) {
    GMenuItem* item = g_menu_item_new(plain.label.c_str(), nullptr);
    GVariant* target = g_variant_new_string(plain.id.c_str());
    g_menu_item_set_action_and_target_value(item, (std::string("app.") + core_action).c_str(),
                                            target);
    gchar* detailed = g_action_print_detailed_name((std::string("app.") + core_action).c_str(),
                                                   g_variant_new_string(plain.id.c_str()));
    set_accelerator(shell.application(), detailed, plain.accelerator);
    g_free(detailed);
    return item;
}

GMenu* submenu_model(GtkShell& shell, const Submenu& submenu) {
    GMenu* menu = g_menu_new();
    GMenu* section = g_menu_new();
    const auto close_section = [&] {
        if (g_menu_model_get_n_items(G_MENU_MODEL(section)) > 0) {
            g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
        }
        g_object_unref(section);
        section = g_menu_new();
    };
    for (const auto& entry : submenu.entries) {
        if (const auto* plain = std::get_if<PlainItem>(&entry)) {
            GMenuItem* item = plain_menu_item(shell, *plain);
            g_menu_append_item(section, item);
            g_object_unref(item);
            continue;
        }
        const auto standard = std::get<StandardItem>(entry);
        if (standard == StandardItem::separator) {
            close_section();
            continue;
        }
        if (const auto* action = standard_action(standard)) {
            const std::string label =
                standard_item_label(standard, shell.configuration().identity.product_name);
            g_menu_append(section, label.c_str(), (std::string("app.") + action->name).c_str());
        }
    }
    close_section();
    g_object_unref(section);
    return menu;
}

} // namespace

std::vector<std::string> gtk_accelerators(const Accelerator& accelerator) {
    std::string modifiers;
    if (accelerator.primary) {
        modifiers += "<Control>";
    }
    if (accelerator.shift) {
        modifiers += "<Shift>";
    }
    if (accelerator.alt) {
        modifiers += "<Alt>";
    }
    // GTK's key names; "Plus" also answers to the key that carries "+" with
    // Shift on most layouts, and both answer on the keypad.
    static const std::array<std::pair<std::string_view, std::vector<std::string_view>>, 7>
        key_names{{{"Enter", {"Return"}},
                   {"Space", {"space"}},
                   {"Backspace", {"BackSpace"}},
                   {"PageUp", {"Page_Up"}},
                   {"PageDown", {"Page_Down"}},
                   {"Plus", {"plus", "equal", "KP_Add"}},
                   {"Minus", {"minus", "KP_Subtract"}}}};
    for (const auto& [key, names] : key_names) {
        if (accelerator.key == key) {
            std::vector<std::string> texts;
            texts.reserve(names.size());
            for (const auto name : names) {
                texts.push_back(modifiers + std::string(name));
            }
            return texts;
        }
    }
    return {modifiers + accelerator.key};
}

GMenuModel* install_menu(GtkShell& shell, const MenuBar& menu_bar) {
    add_actions(shell);
    GMenu* bar = g_menu_new();
    for (const auto& submenu : menu_bar.submenus()) {
        GMenu* menu = submenu_model(shell, submenu);
        g_menu_append_submenu(bar, submenu.title.c_str(), G_MENU_MODEL(menu));
        g_object_unref(menu);
    }
    return G_MENU_MODEL(bar);
}

} // namespace veltrine::shell::gtk
