#include <veltrine/commands/blocking_pool.hpp>

namespace veltrine::commands {

BlockingPool::BlockingPool(std::size_t max_threads) : max_threads_(max_threads) {}

BlockingPool::~BlockingPool() {
    {
        const std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) {
        thread.join();
    }
}

void BlockingPool::run(std::function<void()> job) {
    bool start_thread = false;
    {
        const std::lock_guard guard(lock_);
        jobs_.push_back(std::move(job));
        start_thread = idle_ < jobs_.size() && threads_.size() < max_threads_;
        if (start_thread) {
            threads_.emplace_back([this] { work(); });
        }
    }
    if (!start_thread) {
        wake_.notify_one();
    }
}

void BlockingPool::work() {
    std::unique_lock guard(lock_);
    while (true) {
        ++idle_;
        wake_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        if (jobs_.empty()) {
            return; // stopping, and nothing left to do
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        guard.unlock();
        try {
            job();
        } catch (...) {
            // Commands answer their own failures; a job that still throws
            // must not take the worker down with it.
        }
        guard.lock();
    }
}

} // namespace veltrine::commands
