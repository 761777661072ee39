// At most so many renders at a time; the others wait their turn in order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace veltrine::separations {

class RenderSlots {
public:
    explicit RenderSlots(std::size_t count) : free_(count == 0 ? 1 : count) {}

    // Holds one slot from construction to destruction.
    class Held {
    public:
        explicit Held(RenderSlots& slots);
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        ~Held();

    private:
        RenderSlots& slots_;
    };

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t free_;
    std::size_t next_ticket_ = 0;
    std::size_t serving_ = 0; // tickets below this have had their slot
};

} // namespace veltrine::separations
