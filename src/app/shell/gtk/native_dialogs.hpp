// The native file dialogs, presented by the main thread at the request of a
// blocking worker, which waits for the user's answer.
#pragma once

#include <veltrine/commands/dialogs.hpp>

#include <functional>
#include <future>
#include <gtk/gtk.h>
#include <memory>
#include <mutex>
#include <set>

namespace veltrine::shell::gtk {

class NativeDialogs final : public commands::Dialogs {
public:
    // `main_window` answers, on the main thread, the window each dialog is
    // transient for and modal to (null once it is gone).
    explicit NativeDialogs(std::function<GtkWindow*()> main_window)
        : main_window_(std::move(main_window)) {}

    std::optional<std::vector<commands::DialogEntry>>
    open_files(const commands::FileFilter& filter) override;
    std::optional<commands::DialogEntry> pick_folder() override;
    std::optional<commands::DialogEntry> save_file(const commands::FileFilter& filter,
                                                   const std::string& starting_folder,
                                                   const std::string& proposed_name) override;

    // Answers every dialog still open, and every later request, as
    // cancelled: the main loop has ended and will not present them.
    void shut_down();

    // What a dialog answered: nothing when cancelled.
    using Answer = std::optional<std::vector<commands::DialogEntry>>;

    struct Request;

private:
    Answer present(const std::shared_ptr<Request>& request);

    std::function<GtkWindow*()> main_window_;
    std::mutex lock_;
    std::set<std::shared_ptr<Request>> pending_;
    bool shut_down_ = false;
};

} // namespace veltrine::shell::gtk
