/*
 * Changes the graphics state for restores and matrix concatenations, and words the outcome for the
 * reader. Whatever can no longer be known is cleared rather than left at a stale value, and the
 * returned StateChange tells the caller which message applies. An unknown transform stays unknown
 * through later concatenations until a restore brings back a saved known one.
 */
#include "graphics/graphics_state_machine.hpp"

namespace veltrine::inspector {

StateChange GraphicsStateMachine::restore() {
    switch (saved_.restore(state_)) {
    case Restored::state:
        return StateChange::done;
    case Restored::empty:
        // Only the transform is dropped here; the colours stay as they were.
        state_.transform.reset();
        return StateChange::unmatched_restore;
    case Restored::lost:
        // Where the content now draws, and with what, is not known.
        state_.transform.reset();
        state_.fill = UnknownPaint{};
        state_.stroke = UnknownPaint{};
        return StateChange::lost_restore;
    }
    return StateChange::done;
}

StateChange GraphicsStateMachine::concat(std::span<const ContentOperand> operands,
                                         bool operands_truncated) {
    // A cut-off operand list is refused even if six numbers remain, since they may not be the ones
    // written.
    const auto matrix = operands_truncated ? std::nullopt : Transform::from_operands(operands);
    if (state_.transform && matrix) {
        state_.transform = state_.transform->concat(*matrix);
        return StateChange::done;
    }
    state_.transform.reset();
    return StateChange::invalid_transform;
}

std::string_view state_change_message(StateChange change) {
    switch (change) {
    case StateChange::done:
        return {};
    case StateChange::unmatched_restore:
        return " has an unmatched graphics-state restore; image resolution may be incomplete.";
    case StateChange::lost_restore:
        return " saves graphics states deeper than the inspection limit; results may be "
               "incomplete.";
    case StateChange::invalid_transform:
        return " has an invalid transform; some image resolution is unavailable.";
    }
    return {};
}

} // namespace veltrine::inspector
