#include "ordered_runner.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace veltrine::cli {

namespace {

constexpr auto tick_interval = std::chrono::milliseconds(200);

// The results between the workers and the delivering thread: one slot per
// file started and not yet delivered, in file order, done once its output is
// in.
class ResultWindow {
public:
    ResultWindow(std::size_t count, std::size_t max_waiting_bytes)
        : count_(count), max_waiting_bytes_(max_waiting_bytes) {}

    // The next file to work on, waiting while too much output waits; nothing
    // when there are no more or the run stopped.
    std::optional<std::size_t> next_file() {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] {
            return stopped_ || started_ == count_ || waiting_bytes_ < max_waiting_bytes_;
        });
        if (stopped_ || started_ == count_) {
            return std::nullopt;
        }
        pending_.emplace_back();
        return started_++;
    }

    void finish(std::size_t index, FileOutput output) {
        const std::scoped_lock lock(mutex_);
        waiting_bytes_ += held_bytes(output);
        Slot& slot = pending_[index - delivered_];
        slot.output = std::move(output);
        slot.done = true;
        if (index == delivered_) {
            ready_.notify_one();
        }
    }

    // The result of the next file in order, calling tick now and then while
    // it is not done yet.
    FileOutput take_next(const WaitTick& tick) {
        std::unique_lock lock(mutex_);
        while (pending_.empty() || !pending_.front().done) {
            if (ready_.wait_for(lock, tick_interval) == std::cv_status::timeout && tick) {
                lock.unlock();
                tick();
                lock.lock();
            }
        }
        FileOutput output = std::move(pending_.front().output);
        pending_.pop_front();
        waiting_bytes_ -= held_bytes(output);
        ++delivered_;
        lock.unlock();
        room_.notify_all();
        return output;
    }

    void stop() {
        {
            const std::scoped_lock lock(mutex_);
            stopped_ = true;
        }
        room_.notify_all();
    }

private:
    struct Slot {
        bool done = false;
        FileOutput output;
    };

    static std::size_t held_bytes(const FileOutput& output) {
        return sizeof(Slot) + output.out.size() + output.error.size();
    }

    std::mutex mutex_;
    std::condition_variable room_;
    std::condition_variable ready_;
    std::size_t count_;
    std::size_t max_waiting_bytes_;
    std::deque<Slot> pending_;
    std::size_t waiting_bytes_ = 0;
    std::size_t started_ = 0;
    std::size_t delivered_ = 0;
    bool stopped_ = false;
};

// A file's work with anything thrown turned into its error.
FileOutput guarded(const FileWork& work, unsigned worker, std::size_t index) {
    try {
        return work(worker, index);
    } catch (const std::exception& error) {
        return {.out = {},
                .error = std::string("This file could not be inspected (") + error.what() + ").",
                .status = FileStatus::unreadable};
    } catch (...) {
        return {.out = {},
                .error = "This file could not be inspected.",
                .status = FileStatus::unreadable};
    }
}

// One worker at a time on the calling thread, for when no thread starts.
bool run_here(std::size_t count, const FileWork& work, const FileDelivery& deliver) {
    for (std::size_t index = 0; index < count; ++index) {
        FileOutput output = guarded(work, 0, index);
        if (!deliver(index, output)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool run_in_order(std::size_t count, unsigned jobs, const FileWork& work,
                  const FileDelivery& deliver, const WaitTick& tick) {
    const auto threads = static_cast<unsigned>(std::min<std::size_t>(std::max(jobs, 1U), count));
    if (threads == 0) {
        return true;
    }
    ResultWindow window(count, static_cast<std::size_t>(threads) * waiting_bytes_per_job);
    std::vector<std::jthread> workers;
    workers.reserve(threads);
    for (unsigned worker = 0; worker < threads; ++worker) {
        try {
            workers.emplace_back([&window, &work, worker] {
                while (const auto index = window.next_file()) {
                    window.finish(*index, guarded(work, worker, *index));
                }
            });
        } catch (const std::system_error&) {
            break; // the threads that did start share the files
        }
    }
    if (workers.empty()) {
        return run_here(count, work, deliver);
    }
    for (std::size_t index = 0; index < count; ++index) {
        FileOutput output = window.take_next(tick);
        if (!deliver(index, output)) {
            window.stop();
            return false;
        }
    }
    return true;
}

} // namespace veltrine::cli
