/*
 * Lets the first caller for a key run the render while callers with an equal key wait on its
 * future; the mutex covers the list and not the render itself.
 */
#include "engine/shared_renders.hpp"

#include <algorithm>
#include <exception>

namespace veltrine::separations {

SharedRenders::Result SharedRenders::render(const RenderKey& key,
                                            const std::function<Result()>& render) {
    std::promise<Result> promise;
    std::shared_future<Result> theirs;
    std::list<UnderWay>::iterator mine;
    {
        const std::lock_guard guard(mutex_);
        const auto found = std::ranges::find(under_way_, key, &UnderWay::key);
        if (found != under_way_.end()) {
            theirs = found->result;
        } else {
            mine = under_way_.insert(under_way_.end(), UnderWay{key, promise.get_future().share()});
        }
    }
    if (theirs.valid()) {
        return theirs.get();
    }
    const auto finished = [&] {
        const std::lock_guard guard(mutex_);
        under_way_.erase(mine);
    };
    try {
        Result result = render();
        promise.set_value(result);
        finished();
        return result;
    } catch (...) {
        // Waiters get the same exception, and the entry has to go on this path too, or later
        // callers would keep receiving it.
        promise.set_exception(std::current_exception());
        finished();
        throw;
    }
}

} // namespace veltrine::separations
