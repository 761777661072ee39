// Events for the page, fanned out to every connected /events stream.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace veltrine::bridge {

class EventHub {
public:
    class Subscription {
    public:
        // The next event as one server-sent-events message, or nothing when
        // none came within the wait.
        std::optional<std::string> next(std::chrono::milliseconds wait);

    private:
        friend class EventHub;
        std::mutex lock_;
        std::condition_variable arrived_;
        std::deque<std::string> messages_;
    };

    std::shared_ptr<Subscription> subscribe();
    void unsubscribe(const std::shared_ptr<Subscription>& subscription);

    // Sends `name` with a JSON payload to every subscriber.
    void send(const std::string& name, const std::string& payload_json);

private:
    std::mutex lock_;
    std::set<std::shared_ptr<Subscription>> subscriptions_;
};

} // namespace veltrine::bridge
