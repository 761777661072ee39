// A scripted updater for the page's tests: what a check finds and how a
// download goes are set through POST /test/updater, and a download can be
// held half-way until POST /test/updater/continue, so that each state of the
// update sheet can be looked at. No network, nothing installed.
#pragma once

#include "event_hub.hpp"

#include <veltrine/commands/reply.hpp>

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace veltrine::bridge {

class TestUpdater {
public:
    explicit TestUpdater(EventHub& events) : events_(events) {}

    // {"configured": bool, "release": {...} or null, "checkError": text,
    //  "contentLength": n or null, "chunks": [n...], "hold": bool,
    //  "installError": text}; keys left out keep their value. Answers an
    // error text for a malformed script.
    std::optional<std::string> configure(const nlohmann::json& script);
    void release_hold();

    bool configured() const;
    // The shell's updater names; nothing for a name that is not offered.
    std::optional<commands::Reply> answer(const std::string& facility);

    // Exit requests from the page, in order.
    void record_exit(int code);
    std::vector<int> exits() const;

private:
    commands::Reply install();

    EventHub& events_;
    mutable std::mutex lock_;
    std::condition_variable held_;
    bool configured_ = false;
    nlohmann::json release_ = nullptr;
    std::string check_error_;
    std::optional<std::uint64_t> content_length_;
    std::vector<std::uint64_t> chunks_;
    bool hold_ = false;
    bool holding_released_ = false;
    std::string install_error_;
    std::vector<int> exits_;
};

} // namespace veltrine::bridge
