// Renders under way, by what they render. A request for plates that another
// request is rendering at that moment waits for that render rather than
// running Ghostscript a second time on the same page: the view asked again
// after a quick switch off and on, a check and the view of the same page.
#pragma once

#include "engine/render_cache.hpp"

#include <expected>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace veltrine::separations {

class SharedRenders {
public:
    using Result = std::expected<std::shared_ptr<const SeparatedPage>, std::string>;

    // What `render` gives for `key`, or what the render of `key` already
    // under way gives, waited for. Safe to call from many threads at once.
    Result render(const RenderKey& key, const std::function<Result()>& render);

private:
    struct UnderWay {
        RenderKey key;
        std::shared_future<Result> result;
    };
    std::mutex mutex_;
    std::list<UnderWay> under_way_;
};

} // namespace veltrine::separations
