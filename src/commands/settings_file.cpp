#include "settings_file.hpp"

#include <veltrine/commands/settings_location.hpp>
#include <veltrine/support/new_file.hpp>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace veltrine::commands {

namespace {

// A settings file is a few lines; anything much larger is not one.
constexpr std::size_t max_settings_bytes = 64 * std::size_t{1024};

nlohmann::json read_object(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return nlohmann::json::object();
    }
    std::string text(max_settings_bytes + 1, '\0');
    stream.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(stream.gcount()));
    if (text.size() > max_settings_bytes) {
        return nlohmann::json::object();
    }
    auto object = nlohmann::json::parse(text, nullptr, false);
    return object.is_object() ? object : nlohmann::json::object();
}

} // namespace

std::filesystem::path settings_file_location() {
    const std::filesystem::path name = std::filesystem::path("veltrine") / "settings.json";
    if (const char* config = std::getenv("XDG_CONFIG_HOME");
        config != nullptr && config[0] == '/') {
        return std::filesystem::path(config) / name;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return std::filesystem::path(home) / ".config" / name;
    }
    return {};
}

std::optional<std::string> read_setting(const std::filesystem::path& file, const char* key) {
    if (file.empty()) {
        return std::nullopt;
    }
    const auto object = read_object(file);
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

std::expected<void, std::string> write_setting(const std::filesystem::path& file, const char* key,
                                               const std::string& value) {
    if (file.empty()) {
        return {};
    }
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
        return std::unexpected("The settings folder " + file.parent_path().string() +
                               " could not be made: " + error.message() + ".");
    }
    auto object = read_object(file);
    object[key] = value;
    auto written = replace_file(
        file.string(), object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    if (!written) {
        return std::unexpected("The settings file " + file.string() +
                               " could not be written: " + written.error() + ".");
    }
    return {};
}

} // namespace veltrine::commands
