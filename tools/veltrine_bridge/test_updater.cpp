/*
 * Plays back an update from settings that configure stores: a check returns the stored release or
 * error, and an install sends Started, one Progress per chunk and Finished through the hub, then
 * returns its outcome. One lock guards the settings, the hold and the recorded exits. It is held
 * while events are sent, so the hub's locks are taken after this one.
 */
#include "test_updater.hpp"

#include <chrono>

namespace veltrine::bridge {
std::optional<std::string> TestUpdater::configure(const nlohmann::json& script) {
    if (!script.is_object()) {
        return "Send a JSON object.";
    }
    // Keys are applied as they are read, so an error at a later key leaves the earlier ones set.
    const std::lock_guard guard(lock_);
    if (script.contains("configured")) {
        const auto& found = script.at("configured");
        if (!found.is_boolean()) {
            return "\"configured\" must be true or false.";
        }
        configured_ = found.get<bool>();
    }
    if (script.contains("release")) {
        const auto& found = script.at("release");
        if (!found.is_null() && !(found.is_object() && found.contains("version"))) {
            return "\"release\" must be null or an object with a version.";
        }
        release_ = found;
    }
    if (script.contains("checkError")) {
        const auto& found = script.at("checkError");
        check_error_ = found.is_string() ? found.get<std::string>() : std::string();
    }
    if (script.contains("contentLength")) {
        const auto& found = script.at("contentLength");
        // Null, a negative number or a fraction clears the length, and Started then carries no
        // contentLength.
        content_length_ = found.is_number_unsigned()
                              ? std::optional<std::uint64_t>(found.get<std::uint64_t>())
                              : std::nullopt;
    }
    if (script.contains("chunks")) {
        const auto& found = script.at("chunks");
        if (!found.is_array()) {
            return "\"chunks\" must be a list of byte counts.";
        }
        chunks_.clear();
        for (const auto& chunk : found) {
            if (!chunk.is_number_unsigned()) {
                return "\"chunks\" must be a list of byte counts.";
            }
            chunks_.push_back(chunk.get<std::uint64_t>());
        }
    }
    if (script.contains("hold")) {
        const auto& found = script.at("hold");
        hold_ = found.is_boolean() && found.get<bool>();
        // Naming the key forgets any earlier release; without it, that release stays in force and
        // the next install does not stop.
        holding_released_ = false;
    }
    if (script.contains("installError")) {
        const auto& found = script.at("installError");
        install_error_ = found.is_string() ? found.get<std::string>() : std::string();
    }
    return std::nullopt;
}

void TestUpdater::release_hold() {
    const std::lock_guard guard(lock_);
    holding_released_ = true;
    held_.notify_all();
}

bool TestUpdater::configured() const {
    const std::lock_guard guard(lock_);
    return configured_;
}

std::optional<commands::Reply> TestUpdater::answer(const std::string& facility) {
    // configured gives the lock back before the branches take it themselves: one thread must not
    // lock a std::mutex twice.
    if (!configured()) {
        return std::nullopt;
    }
    if (facility == "updater_check") {
        const std::lock_guard guard(lock_);
        if (!check_error_.empty()) {
            return commands::Reply::error(check_error_);
        }
        return commands::Reply::json(release_.dump());
    }
    if (facility == "updater_download_and_install") {
        return install();
    }
    return std::nullopt;
}

commands::Reply TestUpdater::install() {
    std::unique_lock guard(lock_);
    nlohmann::json started = {{"event", "Started"}, {"data", nlohmann::json::object()}};
    if (content_length_) {
        started["data"]["contentLength"] = *content_length_;
    }
    events_.send("shell:update-progress", started.dump());
    for (const auto chunk : chunks_) {
        events_.send(
            "shell:update-progress",
            nlohmann::json{{"event", "Progress"}, {"data", {{"chunkLength", chunk}}}}.dump());
    }
    if (hold_) {
        // Waiting gives up the lock, so release_hold and configure can run meanwhile. A release
        // that came first is not lost, since the flag is tested before sleeping, and after 120
        // seconds the install goes on without one.
        held_.wait_for(guard, std::chrono::seconds(120), [this] { return holding_released_; });
    }
    events_.send("shell:update-progress", R"({"event":"Finished"})");
    // Read after the hold, so a script sent during it can still decide whether the install fails.
    if (!install_error_.empty()) {
        return commands::Reply::error(install_error_);
    }
    return commands::Reply::json("null");
}

void TestUpdater::record_exit(int code) {
    const std::lock_guard guard(lock_);
    exits_.push_back(code);
}

std::vector<int> TestUpdater::exits() const {
    const std::lock_guard guard(lock_);
    return exits_;
}

} // namespace veltrine::bridge
