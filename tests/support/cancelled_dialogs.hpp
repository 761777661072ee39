// Dialogs whose user always cancels: for running commands where no dialog
// can be answered.
#pragma once

#include <veltrine/commands/dialogs.hpp>

namespace veltrine::testing {

class CancelledDialogs final : public commands::Dialogs {
public:
    std::optional<std::vector<commands::DialogEntry>>
    open_files(const commands::FileFilter& /*filter*/) override {
        return std::nullopt;
    }
    std::optional<commands::DialogEntry> pick_folder() override { return std::nullopt; }
    std::optional<commands::DialogEntry> save_file(const commands::FileFilter& /*filter*/,
                                                   const std::string& /*starting_folder*/,
                                                   const std::string& /*proposed_name*/) override {
        return std::nullopt;
    }
};

} // namespace veltrine::testing
