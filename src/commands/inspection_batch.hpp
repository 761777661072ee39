// A list of PDFs the core inspects on its own, on a thread per core, while
// the page takes the answers as they come. The cores stay busy whatever the
// page is doing; only the answers the page has not taken yet wait, and they
// are bounded.
#pragma once

#include <veltrine/commands/reply.hpp>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace veltrine::commands {

// Inspects one path: its report's JSON, or the error text to show for it.
using InspectOne = std::function<Reply(const std::string& path)>;

// Once the answers waiting for the page hold this many bytes, no further
// file is started until the page takes some: a page that stops asking costs
// the core this much memory at most, beside the files being inspected.
inline constexpr std::size_t held_answers_budget = 64 * std::size_t{1024} * 1024;

class InspectionBatch {
public:
    // Starts `threads` workers (at least one) over the paths, in order.
    static std::expected<std::unique_ptr<InspectionBatch>, std::string>
    start(std::vector<std::string> paths, InspectOne inspect, unsigned threads,
          std::size_t held_budget = held_answers_budget);

    InspectionBatch(const InspectionBatch&) = delete;
    InspectionBatch& operator=(const InspectionBatch&) = delete;
    // Stops and waits for the files being inspected.
    ~InspectionBatch();

    // No file is started any more; those being inspected are still answered.
    void stop();

    // The JSON of InspectionAnswers: waits up to `wait` for an answer the
    // page has not taken, then takes those there are, in the order they were
    // made, up to about `max_bytes` (always at least one), with the paths
    // being inspected and whether nothing more will come. Answers gather
    // until `pace` after the previous take (unless the batch ends or they
    // fill `max_bytes` first): every answer costs the page a round trip
    // whatever it carries, so a fast batch is taken in a few large answers,
    // while the first answer comes as soon as there is one.
    std::string take(std::chrono::milliseconds wait, std::chrono::milliseconds pace,
                     std::size_t max_bytes);

private:
    InspectionBatch(std::vector<std::string> paths, InspectOne inspect, std::size_t held_budget);

    void work();
    [[nodiscard]] bool finished() const;
    [[nodiscard]] bool full_or_finished() const;

    const std::vector<std::string> paths_;
    const InspectOne inspect_;
    const std::size_t held_budget_;

    std::mutex lock_;
    std::condition_variable answered_;
    std::condition_variable taken_;
    std::size_t next_ = 0;
    bool stopping_ = false;
    std::vector<std::size_t> in_work_;
    std::deque<std::string> answers_;
    std::size_t held_bytes_ = 0;
    std::chrono::steady_clock::time_point last_take_{};
    // The most bytes the page takes at once, as its last take asked.
    std::size_t take_bytes_ = std::numeric_limits<std::size_t>::max();
    std::vector<std::thread> workers_;
};

// The batches of one command table. One runs at a time: a new one stops and
// forgets the one before, whose page has moved on.
class InspectionBatches {
public:
    std::expected<std::uint64_t, std::string> start(std::vector<std::string> paths,
                                                    InspectOne inspect);
    std::expected<std::string, std::string> take(std::uint64_t batch,
                                                 std::chrono::milliseconds wait,
                                                 std::chrono::milliseconds pace,
                                                 std::size_t max_bytes);
    std::expected<void, std::string> stop(std::uint64_t batch);
    // Stops every batch and waits for the files being inspected.
    ~InspectionBatches();

private:
    std::shared_ptr<InspectionBatch> find(std::uint64_t batch);

    std::mutex lock_;
    std::uint64_t last_id_ = 0;
    std::map<std::uint64_t, std::shared_ptr<InspectionBatch>> running_;
};

// Threads for a batch: one per core the system reports, at least one.
unsigned inspection_threads();

} // namespace veltrine::commands
