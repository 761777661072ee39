// Dialogs answered from a queue that tests fill, one answer per dialog in
// order, whatever kind of dialog asks. No queued answer counts as cancelled.
#pragma once

#include <veltrine/commands/dialogs.hpp>

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace veltrine::bridge {

class QueuedDialogs final : public commands::Dialogs {
public:
    // Nothing means the user cancels.
    void queue(std::optional<std::vector<std::string>> answer);

    std::optional<std::vector<commands::DialogEntry>>
    open_files(const commands::FileFilter& filter) override;
    std::optional<commands::DialogEntry> pick_folder() override;
    std::optional<commands::DialogEntry> save_file(const commands::FileFilter& filter,
                                                   const std::string& starting_folder,
                                                   const std::string& proposed_name) override;

private:
    struct Answer {
        bool cancelled = true;
        std::vector<std::string> paths;
    };
    Answer next();

    std::mutex lock_;
    std::deque<Answer> answers_;
};

} // namespace veltrine::bridge
