// Where the core remembers the user's choices between runs.
#pragma once

#include <filesystem>

namespace veltrine::commands {

// $XDG_CONFIG_HOME/veltrine/settings.json when that variable holds an
// absolute path, else ~/.config/veltrine/settings.json from $HOME; empty when
// neither is set, and then nothing is remembered.
std::filesystem::path settings_file_location();

} // namespace veltrine::commands
