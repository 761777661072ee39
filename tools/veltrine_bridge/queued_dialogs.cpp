/*
 * Keeps scripted answers in a first-in, first-out queue under one lock; each dialog call removes
 * one through next and turns its paths into entries. Neither the filters nor the proposed folder
 * and name affect the result.
 */
#include "queued_dialogs.hpp"

namespace veltrine::bridge {

namespace {

// Paths that are not absolute stand for locations that are no local files.
commands::DialogEntry entry(const std::string& path) {
    if (path.starts_with('/')) {
        return {path};
    }
    return {std::nullopt};
}

} // namespace

void QueuedDialogs::queue(std::optional<std::vector<std::string>> answer) {
    const std::lock_guard guard(lock_);
    // A missing answer becomes Answer{}, which is cancelled by default. An empty list is not
    // cancelled: open_files then returns an empty list, while pick_folder returns nothing.
    answers_.push_back(answer ? Answer{false, std::move(*answer)} : Answer{});
}

QueuedDialogs::Answer QueuedDialogs::next() {
    const std::lock_guard guard(lock_);
    if (answers_.empty()) {
        return {};
    }
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

std::optional<std::vector<commands::DialogEntry>>
QueuedDialogs::open_files(const commands::FileFilter& /*filter*/) {
    const Answer answer = next();
    if (answer.cancelled) {
        return std::nullopt;
    }
    std::vector<commands::DialogEntry> entries;
    entries.reserve(answer.paths.size());
    for (const auto& path : answer.paths) {
        entries.push_back(entry(path));
    }
    return entries;
}

std::optional<commands::DialogEntry> QueuedDialogs::pick_folder() {
    const Answer answer = next();
    if (answer.cancelled || answer.paths.empty()) {
        return std::nullopt;
    }
    // Only the first path counts; the others were removed from the queue with their answer.
    return entry(answer.paths.front());
}

std::optional<commands::DialogEntry>
QueuedDialogs::save_file(const commands::FileFilter& /*filter*/,
                         const std::string& /*starting_folder*/,
                         const std::string& /*proposed_name*/) {
    return pick_folder();
}

} // namespace veltrine::bridge
