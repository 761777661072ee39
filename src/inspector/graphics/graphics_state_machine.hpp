// The graphics state of one content level as "q", "Q" and "cm" change it.
// Every content pass reads the one machine of its level, so no two passes
// can disagree on where the content draws or on what a restore brings back.
#pragma once

#include "graphics/content_operand.hpp"
#include "graphics/graphics_state.hpp"
#include "graphics/save_stack.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace veltrine::inspector {

// What an operator did beyond its plain meaning.
enum class StateChange : std::uint8_t {
    done,
    // "Q" with nothing saved on the level: the transform is no longer known.
    unmatched_restore,
    // "Q" of a "q" past the save limit: the transform and colours are no
    // longer known.
    lost_restore,
    // "cm" without six finite numbers, or on a transform already unknown: the
    // transform is (still) unknown.
    invalid_transform,
};

class GraphicsStateMachine {
public:
    explicit GraphicsStateMachine(GraphicsState start) : state_(std::move(start)) {}

    void save() { saved_.save(state_); }
    StateChange restore();
    StateChange concat(std::span<const ContentOperand> operands, bool operands_truncated);

    [[nodiscard]] const GraphicsState& state() const { return state_; }
    // For the operators that set a part of the state (colours, line width).
    GraphicsState& state() { return state_; }

private:
    GraphicsState state_;
    SaveStack<GraphicsState> saved_;
};

// The limitation that follows "Page N" for a change that loses something;
// empty for StateChange::done.
std::string_view state_change_message(StateChange change);

} // namespace veltrine::inspector
