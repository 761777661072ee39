// The profiles a check can use: the built-in ones and the profile files the
// user opened (opening one grants it), and the chosen one, remembered in the
// settings file between runs.
#pragma once

#include <veltrine/preflight/profile.hpp>

#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace veltrine::commands {

// Safe to use from many threads at once. The remembered choice is read on
// first use, not on construction, so that no file is read on the thread that
// makes the table.
class ProfileChoices {
public:
    // An empty settings path remembers nothing.
    explicit ProfileChoices(std::filesystem::path settings_file)
        : settings_file_(std::move(settings_file)) {}

    // The ProfileChoices object of the contract, as JSON text.
    std::string choices_json();

    // Makes a listed profile (by its id) the chosen one and remembers it;
    // answers choices_json() or why not.
    std::expected<std::string, std::string> select(const std::string& id);

    // Reads a profile file, lists it (its path is its id) and makes it the
    // chosen one; the error is the reading's sentence.
    std::expected<std::string, std::string> open_file(const std::string& path);

    // A listed profile by its id.
    std::expected<preflight::Profile, std::string> find(const std::string& id);

    // The chosen profile.
    preflight::Profile chosen();

    // Every listed profile: the built-in ones, then the files opened.
    std::vector<preflight::Profile> listed();

private:
    struct OpenedProfile {
        std::string id; // the path as text
        preflight::Profile profile;
    };

    void load_locked();
    void choose_locked(const std::string& id);
    const OpenedProfile* opened_locked(const std::string& id) const;
    std::string json_locked() const;

    std::mutex lock_;
    std::filesystem::path settings_file_;
    bool loaded_ = false;
    std::vector<OpenedProfile> opened_;
    std::string selected_;
    std::optional<std::string> notice_;
};

} // namespace veltrine::commands
