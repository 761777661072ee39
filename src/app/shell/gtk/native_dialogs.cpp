#include "native_dialogs.hpp"

#include "main_thread.hpp"

#include <gtk/gtk.h>

// GtkFileChooserNative is what GTK 4.8 offers; its successor arrived in 4.10.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace veltrine::shell::gtk {

struct NativeDialogs::Request {
    std::string title;
    GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
    bool multiple = false;
    std::optional<commands::FileFilter> filter;
    std::string starting_folder;
    std::string proposed_name;

    std::once_flag answered;
    std::promise<Answer> answer;

    void settle(Answer value) {
        std::call_once(answered, [&] { answer.set_value(std::move(value)); });
    }
};

namespace {

struct Presented {
    std::shared_ptr<NativeDialogs::Request> request;
};

GtkFileFilter* file_filter(const commands::FileFilter& filter) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions) {
        gtk_file_filter_add_suffix(gtk_filter, extension.c_str()); // any letter case
    }
    return gtk_filter;
}

NativeDialogs::Answer chosen_entries(GtkFileChooser* chooser) {
    std::vector<commands::DialogEntry> entries;
    GListModel* files = gtk_file_chooser_get_files(chooser);
    const guint count = g_list_model_get_n_items(files);
    for (guint index = 0; index < count; ++index) {
        auto* file = static_cast<GFile*>(g_list_model_get_item(files, index));
        commands::DialogEntry entry;
        if (char* path = g_file_get_path(file); path != nullptr) {
            entry.path = path;
            g_free(path);
        }
        entries.push_back(std::move(entry));
        g_object_unref(file);
    }
    g_object_unref(files);
    return entries;
}

void on_response(GtkNativeDialog* dialog, int response, gpointer data) {
    auto* presented = static_cast<Presented*>(data);
    if (response == GTK_RESPONSE_ACCEPT) {
        presented->request->settle(chosen_entries(GTK_FILE_CHOOSER(dialog)));
    } else {
        presented->request->settle(std::nullopt);
    }
    gtk_native_dialog_destroy(dialog);
    g_object_unref(dialog);
    delete presented;
}

// The dialog belongs to the main window: the window manager places it over
// the window and keeps it there, and the window takes no input meanwhile.
void show_on_main_thread(const std::shared_ptr<NativeDialogs::Request>& request,
                         GtkWindow* parent) {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(request->title.c_str(), parent,
                                                               request->action, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, request->multiple ? TRUE : FALSE);
    if (const auto& filter = request->filter; filter.has_value()) {
        GtkFileFilter* gtk_filter = file_filter(*filter);
        gtk_file_chooser_add_filter(chooser, gtk_filter);
        g_object_unref(gtk_filter);
    }
    if (!request->starting_folder.empty()) {
        GFile* folder = g_file_new_for_path(request->starting_folder.c_str());
        gtk_file_chooser_set_current_folder(chooser, folder, nullptr);
        g_object_unref(folder);
    }
    if (!request->proposed_name.empty()) {
        gtk_file_chooser_set_current_name(chooser, request->proposed_name.c_str());
    }
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), new Presented{request});
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

} // namespace

NativeDialogs::Answer NativeDialogs::present(const std::shared_ptr<Request>& request) {
    auto answer = request->answer.get_future();
    {
        const std::lock_guard guard(lock_);
        if (shut_down_) {
            return std::nullopt;
        }
        pending_.insert(request);
    }
    run_on_main_thread([this, request] { show_on_main_thread(request, main_window_()); });
    Answer value = answer.get();
    const std::lock_guard guard(lock_);
    pending_.erase(request);
    return value;
}

void NativeDialogs::shut_down() {
    const std::lock_guard guard(lock_);
    shut_down_ = true;
    for (const auto& request : pending_) {
        request->settle(std::nullopt);
    }
}

std::optional<std::vector<commands::DialogEntry>>
NativeDialogs::open_files(const commands::FileFilter& filter) {
    auto request = std::make_shared<Request>();
    request->title = "Open PDF";
    request->action = GTK_FILE_CHOOSER_ACTION_OPEN;
    request->multiple = true;
    request->filter = filter;
    return present(request);
}

std::optional<commands::DialogEntry> NativeDialogs::pick_folder() {
    auto request = std::make_shared<Request>();
    request->title = "Choose a folder to inspect";
    request->action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    auto answer = present(request);
    if (!answer || answer->empty()) {
        return std::nullopt;
    }
    return std::move(answer->front());
}

std::optional<commands::DialogEntry> NativeDialogs::save_file(const commands::FileFilter& filter,
                                                              const std::string& starting_folder,
                                                              const std::string& proposed_name) {
    auto request = std::make_shared<Request>();
    request->title = "Save renamed copy";
    request->action = GTK_FILE_CHOOSER_ACTION_SAVE;
    request->filter = filter;
    request->starting_folder = starting_folder;
    request->proposed_name = proposed_name;
    auto answer = present(request);
    if (!answer || answer->empty()) {
        return std::nullopt;
    }
    return std::move(answer->front());
}

} // namespace veltrine::shell::gtk
