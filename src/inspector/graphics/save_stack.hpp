// The "q"/"Q" stack of one content level, bounded: content can save a state
// every two bytes, and each saved copy costs far more than two bytes.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace veltrine::inspector {

// States kept per content level; saves past this are counted, not kept.
inline constexpr std::size_t saved_state_limit = 1024;

enum class Restored {
    state, // the saved state is current again
    empty, // nothing was saved: a "Q" without its "q"
    lost,  // a "q" past the limit saved nothing to go back to
};

template <typename State>
class SaveStack {
public:
    void save(const State& state) {
        if (saved_.size() < saved_state_limit) {
            saved_.push_back(state);
        } else {
            ++unsaved_;
        }
    }

    // Moves the last saved state into `state` when there is one.
    Restored restore(State& state) {
        if (unsaved_ > 0) {
            --unsaved_;
            return Restored::lost;
        }
        if (saved_.empty()) {
            return Restored::empty;
        }
        state = std::move(saved_.back());
        saved_.pop_back();
        return Restored::state;
    }

private:
    std::vector<State> saved_;
    std::size_t unsaved_ = 0;
};

} // namespace veltrine::inspector
