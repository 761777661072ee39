#include "each_index.hpp"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace veltrine::commands {

void for_each_index(std::size_t count, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    const auto take_turns = [&] {
        for (std::size_t index = next++; index < count; index = next++) {
            work(index);
        }
    };
    const std::size_t threads =
        std::min<std::size_t>(std::max(1U, std::thread::hardware_concurrency()), count);
    std::vector<std::jthread> helpers;
    for (std::size_t helper = 1; helper < threads; ++helper) {
        helpers.emplace_back(take_turns);
    }
    take_turns();
}

} // namespace veltrine::commands
