// The settings file: one JSON object of the choices the user made.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace veltrine::commands {

// The text of a setting; nothing when the file is missing or damaged, the
// key is absent or not a string.
std::optional<std::string> read_setting(const std::filesystem::path& file, const char* key);

// Sets one setting, keeping the others, and replaces the file in one step
// (its folder is made first). The error is a sentence for the user.
std::expected<void, std::string> write_setting(const std::filesystem::path& file, const char* key,
                                               const std::string& value);

} // namespace veltrine::commands
