// Workers for blocking jobs: dialogs, folder walks, reads, inspections and
// renames. Threads are started as jobs need them, up to a cap, and kept for
// the next job; jobs beyond the cap wait their turn.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace veltrine::commands {

class BlockingPool {
public:
    explicit BlockingPool(std::size_t max_threads = 64);
    BlockingPool(const BlockingPool&) = delete;
    BlockingPool& operator=(const BlockingPool&) = delete;
    // Finishes the queued jobs, then joins the workers.
    ~BlockingPool();

    // Runs the job on a worker; never blocks the caller. A job that throws is
    // contained: the worker goes on with the next job.
    void run(std::function<void()> job);

private:
    void work();

    std::size_t max_threads_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

} // namespace veltrine::commands
