/*
 * Hands out slots by ticket, so a render starts only when its number comes up and a slot is free.
 */
#include "engine/render_slots.hpp"

namespace veltrine::separations {

RenderSlots::Held::Held(RenderSlots& slots) : slots_(slots) {
    std::unique_lock lock(slots_.mutex_);
    const std::size_t ticket = slots_.next_ticket_++;
    slots_.freed_.wait(lock, [&] { return ticket == slots_.serving_ && slots_.free_ > 0; });
    --slots_.free_;
    ++slots_.serving_;
    // With two slots free, ticket 5 may have woken and slept again before 4 was served, so it
    // needs this second wake.
    slots_.freed_.notify_all();
}

RenderSlots::Held::~Held() {
    {
        const std::lock_guard lock(slots_.mutex_);
        ++slots_.free_;
    }
    slots_.freed_.notify_all();
}

} // namespace veltrine::separations
