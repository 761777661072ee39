#include "profile_choices.hpp"

#include "settings_file.hpp"

#include <veltrine/support/path_names.hpp>
#include <veltrine/support/utf8.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace veltrine::commands {

namespace {

constexpr const char* profile_setting = "profile";

std::string default_id() {
    return std::string(preflight::builtin_profile_names().front());
}

std::string builtin_title(std::string_view name) {
    const auto profile = preflight::builtin_profile(name);
    return profile ? profile->title : std::string(name);
}

std::string unknown_profile(const std::string& id) {
    return "There is no profile \"" + utf8_lossy(id) + "\" to choose. Choose a listed profile.";
}

} // namespace

std::string ProfileChoices::choices_json() {
    const std::lock_guard guard(lock_);
    load_locked();
    return json_locked();
}

std::expected<std::string, std::string> ProfileChoices::select(const std::string& id) {
    const std::lock_guard guard(lock_);
    load_locked();
    if (!preflight::builtin_profile(id) && opened_locked(id) == nullptr) {
        return std::unexpected(unknown_profile(id));
    }
    choose_locked(id);
    return json_locked();
}

std::expected<std::string, std::string> ProfileChoices::open_file(const std::string& path) {
    auto profile = preflight::read_profile_file(path);
    if (!profile) {
        return std::unexpected(profile.error());
    }
    const auto canonical = canonical_path(path);
    const std::string id = utf8_lossy(canonical ? *canonical : path);
    const std::lock_guard guard(lock_);
    load_locked();
    std::erase_if(opened_, [&id](const OpenedProfile& opened) { return opened.id == id; });
    opened_.push_back({id, std::move(*profile)});
    choose_locked(id);
    return json_locked();
}

std::expected<preflight::Profile, std::string> ProfileChoices::find(const std::string& id) {
    const std::lock_guard guard(lock_);
    load_locked();
    if (const auto* opened = opened_locked(id)) {
        return opened->profile;
    }
    if (auto builtin = preflight::builtin_profile(id)) {
        return *std::move(builtin);
    }
    return std::unexpected(unknown_profile(id));
}

preflight::Profile ProfileChoices::chosen() {
    const std::lock_guard guard(lock_);
    load_locked();
    if (const auto* opened = opened_locked(selected_)) {
        return opened->profile;
    }
    // Only a listed profile is ever chosen, and the built-in ones stay listed.
    return preflight::builtin_profile(selected_).value_or(preflight::Profile{});
}

std::vector<preflight::Profile> ProfileChoices::listed() {
    const std::lock_guard guard(lock_);
    load_locked();
    std::vector<preflight::Profile> profiles;
    for (const auto name : preflight::builtin_profile_names()) {
        if (auto builtin = preflight::builtin_profile(name)) {
            profiles.push_back(*std::move(builtin));
        }
    }
    for (const auto& opened : opened_) {
        profiles.push_back(opened.profile);
    }
    return profiles;
}

void ProfileChoices::load_locked() {
    if (loaded_) {
        return;
    }
    loaded_ = true;
    selected_ = default_id();
    const auto remembered = read_setting(settings_file_, profile_setting);
    if (!remembered || *remembered == selected_) {
        return;
    }
    if (preflight::builtin_profile(*remembered)) {
        selected_ = *remembered;
        return;
    }
    const auto title = builtin_title(selected_);
    if (!remembered->starts_with('/')) {
        notice_ = "The profile chosen last time, \"" + utf8_lossy(*remembered) +
                  "\", is no longer built in. The default profile, " + title +
                  ", is chosen instead.";
        return;
    }
    auto profile = preflight::read_profile_file(*remembered);
    if (!profile) {
        notice_ = profile.error() + " The default profile, " + title + ", is chosen instead.";
        return;
    }
    opened_.push_back({*remembered, std::move(*profile)});
    selected_ = *remembered;
}

void ProfileChoices::choose_locked(const std::string& id) {
    selected_ = id;
    notice_.reset();
    // The choice holds for this run even when it cannot be remembered; the
    // notice tells why it will not be there next time.
    if (auto written = write_setting(settings_file_, profile_setting, id); !written) {
        notice_ = written.error();
    }
}

const ProfileChoices::OpenedProfile* ProfileChoices::opened_locked(const std::string& id) const {
    const auto found = std::find_if(opened_.begin(), opened_.end(),
                                    [&id](const OpenedProfile& opened) { return opened.id == id; });
    return found == opened_.end() ? nullptr : &*found;
}

std::string ProfileChoices::json_locked() const {
    auto profiles = nlohmann::json::array();
    for (const auto name : preflight::builtin_profile_names()) {
        profiles.push_back({{"id", name}, {"title", builtin_title(name)}, {"file", nullptr}});
    }
    for (const auto& opened : opened_) {
        profiles.push_back(
            {{"id", opened.id},
             {"title", opened.profile.title.empty() ? opened.profile.name : opened.profile.title},
             {"file", opened.id}});
    }
    const nlohmann::json choices = {
        {"profiles", std::move(profiles)},
        {"selected", selected_},
        {"notice", notice_ ? nlohmann::json(*notice_) : nlohmann::json(nullptr)}};
    return choices.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace veltrine::commands
