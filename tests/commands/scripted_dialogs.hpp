// Dialogs answered by the test: answers are queued, each dialog takes the
// next one (none queued counts as cancelled), and the last filter, folder and
// proposed name are kept to look at.
#pragma once

#include <veltrine/commands/dialogs.hpp>

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace veltrine::testing {

// Replays queued dialog answers: each override takes its answer through next(), and save_file goes
// by way of pick_folder. The mutex guards the queue alone; the last_ fields are written without
// it, so read them once the command that opened the dialog has answered.
class ScriptedDialogs final : public commands::Dialogs {
public:
    void answer(std::optional<std::vector<std::optional<std::string>>> entries) {
        const std::lock_guard guard(lock_);
        answers_.push_back(std::move(entries));
    }

    std::optional<std::vector<commands::DialogEntry>>
    open_files(const commands::FileFilter& filter) override {
        last_filter = filter;
        return next();
    }
    std::optional<commands::DialogEntry> pick_folder() override {
        auto entries = next();
        if (!entries) {
            return std::nullopt;
        }
        // A queued list meant for a folder or save dialog must hold at least one entry, because
        // front() on an empty vector is undefined.
        return entries->front();
    }
    std::optional<commands::DialogEntry> save_file(const commands::FileFilter& filter,
                                                   const std::string& folder,
                                                   const std::string& proposed_name) override {
        last_filter = filter;
        last_folder = folder;
        last_proposed_name = proposed_name;
        return pick_folder();
    }

    commands::FileFilter last_filter;
    std::string last_folder;
    std::string last_proposed_name;

private:
    std::optional<std::vector<commands::DialogEntry>> next() {
        const std::lock_guard guard(lock_);
        if (answers_.empty()) {
            return std::nullopt;
        }
        auto entries = std::move(answers_.front());
        answers_.pop_front();
        // A queued nullopt is a cancel that uses up its turn, so the answer behind it goes to the
        // next dialog.
        if (!entries) {
            return std::nullopt;
        }
        std::vector<commands::DialogEntry> result;
        for (auto& path : *entries) {
            // An entry without a path still becomes a DialogEntry, so the result keeps the queued
            // length.
            result.push_back({std::move(path)});
        }
        return result;
    }

    std::mutex lock_;
    std::deque<std::optional<std::vector<std::optional<std::string>>>> answers_;
};

} // namespace veltrine::testing
