/*
 * Gives each subscription its own queue: send copies a message into them all, and next takes the
 * oldest, waiting when there is none. The hub's lock guards the set of subscriptions and each
 * subscription's lock guards its queue; send takes them in that order.
 */
#include "event_hub.hpp"

namespace veltrine::bridge {

std::optional<std::string> EventHub::Subscription::next(std::chrono::milliseconds wait) {
    std::unique_lock guard(lock_);
    // Waiting releases the lock, so send can add a message meanwhile; one already queued is
    // returned at once.
    if (!arrived_.wait_for(guard, wait, [this] { return !messages_.empty(); })) {
        return std::nullopt;
    }
    std::string message = std::move(messages_.front());
    messages_.pop_front();
    return message;
}

std::shared_ptr<EventHub::Subscription> EventHub::subscribe() {
    auto subscription = std::make_shared<Subscription>();
    const std::lock_guard guard(lock_);
    subscriptions_.insert(subscription);
    return subscription;
}

void EventHub::unsubscribe(const std::shared_ptr<Subscription>& subscription) {
    const std::lock_guard guard(lock_);
    subscriptions_.erase(subscription);
}

void EventHub::send(const std::string& name, const std::string& payload_json) {
    // Payloads are compact JSON: one line, so one data field carries them.
    const std::string message = "event: " + name + "\ndata: " + payload_json + "\n\n";
    const std::lock_guard guard(lock_);
    for (const auto& subscription : subscriptions_) {
        {
            const std::lock_guard inner(subscription->lock_);
            subscription->messages_.push_back(message);
        }
        subscription->arrived_.notify_one();
    }
}

} // namespace veltrine::bridge
