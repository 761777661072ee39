/*
 * Inspects a list of files on several threads and hands the answers out as JSON. Workers claim the
 * next index under lock_, inspect with the lock released and queue the answer; take() drains the
 * queue and wakes workers held back by the byte budget. answered_ wakes the taker, taken_ the
 * workers. InspectionBatches finds batches by id and replaces the running one on each successful
 * start, after which the earlier id gets an error text.
 */
#include "inspection_batch.hpp"

#include "command_context.hpp"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

namespace veltrine::commands {
namespace {

constexpr std::string_view no_worker_text =
    "Veltrine could not start a worker for this task. Close other programs and try again.";
constexpr std::string_view ended_text =
    "This inspection has ended: another one took its place. Open the files again.";

constexpr std::string_view failed_text =
    "Veltrine could not finish inspecting this file. Close other programs and try again.";

// More threads than this only wait for the disk and each other.
constexpr unsigned most_threads = 64;

// One BatchInspection: the path with its report or its error text.
std::string answer_json(const std::string& path, const Reply& reply) {
    std::string answer = R"({"path":)" + json_text(path);
    if (reply.kind == Reply::Kind::json) {
        answer += R"(,"report":)";
        answer += reply.body;
        answer += R"(,"error":null})";
    } else {
        answer += R"(,"report":null,"error":)";
        answer += json_text(reply.body);
        answer += '}';
    }
    return answer;
}

// An exception leaving a thread function ends the whole program, so a standard exception becomes
// this file's error answer here.
Reply inspect_safely(const InspectOne& inspect, const std::string& path) {
    try {
        return inspect(path);
    } catch (const std::exception&) {
        // Out of memory, most likely: this file fails, the batch goes on.
        return Reply::error(std::string(failed_text));
    }
}

} // namespace

unsigned inspection_threads() {
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may answer 0 when the count is unknown; the clamp makes that 1, and 128
    // cores give 64 threads.
    return std::clamp(cores, 1U, most_threads);
}

InspectionBatch::InspectionBatch(std::vector<std::string> paths, InspectOne inspect,
                                 std::size_t held_budget)
    : paths_(std::move(paths)), inspect_(std::move(inspect)), held_budget_(held_budget) {}

std::expected<std::unique_ptr<InspectionBatch>, std::string>
InspectionBatch::start(std::vector<std::string> paths, InspectOne inspect, unsigned threads,
                       std::size_t held_budget) {
    std::unique_ptr<InspectionBatch> batch(
        new InspectionBatch(std::move(paths), std::move(inspect), held_budget));
    const unsigned wanted = std::clamp(threads, 1U, most_threads);
    for (unsigned started = 0; started < wanted; ++started) {
        try {
            // The batch lives on the heap, so the raw pointer stays good when the unique_ptr moves
            // to the caller; the destructor joins the thread.
            batch->workers_.emplace_back([raw = batch.get()] { raw->work(); });
        } catch (const std::system_error&) {
            // Fewer workers only make the batch slower; none would never end it.
            if (batch->workers_.empty()) {
                return std::unexpected(std::string(no_worker_text));
            }
            break;
        }
    }
    return batch;
}

InspectionBatch::~InspectionBatch() {
    stop();
    for (auto& worker : workers_) {
        worker.join();
    }
}

void InspectionBatch::stop() {
    {
        // Set under the lock so that a worker that has just tested its condition cannot miss the
        // wake-up.
        const std::lock_guard guard(lock_);
        stopping_ = true;
    }
    taken_.notify_all();
    answered_.notify_all();
}

// Call with lock_ held. Answers may still be queued when this is true: it only says that none will
// be added.
bool InspectionBatch::finished() const {
    return (stopping_ || next_ == paths_.size()) && in_work_.empty();
}

bool InspectionBatch::full_or_finished() const {
    return held_bytes_ >= take_bytes_ || finished();
}

void InspectionBatch::work() {
    std::unique_lock guard(lock_);
    for (;;) {
        // The budget is tested before a file is started, so the held bytes can pass it by the
        // answers of files already in work.
        taken_.wait(guard, [this] { return stopping_ || held_bytes_ < held_budget_; });
        if (stopping_ || next_ == paths_.size()) {
            break;
        }
        const std::size_t index = next_++;
        in_work_.push_back(index);
        guard.unlock();
        // paths_ and inspect_ are const and read without the lock; inspect_ runs on several
        // workers at once and must allow that.
        std::string answer = answer_json(paths_[index], inspect_safely(inspect_, paths_[index]));
        guard.lock();
        std::erase(in_work_, index);
        held_bytes_ += answer.size();
        const bool first = answers_.empty();
        answers_.push_back(std::move(answer));
        // A page gathering answers is woken only when its wait should end:
        // waking it for every file costs a switch of threads each time.
        if (first || full_or_finished()) {
            answered_.notify_all();
        }
    }
    // The last worker out tells a waiting page that nothing more will come.
    answered_.notify_all();
}

std::string InspectionBatch::take(std::chrono::milliseconds wait, std::chrono::milliseconds pace,
                                  std::size_t max_bytes) {
    std::unique_lock guard(lock_);
    take_bytes_ = max_bytes;
    const auto give_up = std::chrono::steady_clock::now() + wait;
    answered_.wait_until(guard, give_up, [this] { return !answers_.empty() || finished(); });
    if (!answers_.empty()) {
        // With a pace of 100 ms and a previous take 30 ms ago this gathers for another 70 ms, but
        // not past give_up. last_take_ starts at the clock's epoch, so the first take normally
        // does not gather.
        const auto gathered = std::min(last_take_ + pace, give_up);
        answered_.wait_until(guard, gathered, [this] { return full_or_finished(); });
    }
    std::string body = R"({"answers":[)";
    std::size_t took = 0;
    // The first answer goes out whatever its size. With max_bytes 100, the opening text takes 12
    // and an answer of 60 makes 72; one of 30 then has to wait, as 102 is over. The closing fields
    // are not counted.
    while (!answers_.empty() && (took == 0 || body.size() + answers_.front().size() <= max_bytes)) {
        if (took > 0) {
            body += ',';
        }
        held_bytes_ -= answers_.front().size();
        body += answers_.front();
        answers_.pop_front();
        ++took;
    }
    body += R"(],"inspecting":[)";
    for (std::size_t at = 0; at < in_work_.size(); ++at) {
        if (at > 0) {
            body += ',';
        }
        body += json_text(paths_[in_work_[at]]);
    }
    body += R"(],"finished":)";
    // Leftover answers keep this false, so a page that stops asking at true has missed none.
    body += finished() && answers_.empty() ? "true}" : "false}";
    last_take_ = std::chrono::steady_clock::now();
    guard.unlock();
    if (took > 0) {
        taken_.notify_all();
    }
    return body;
}

InspectionBatches::~InspectionBatches() {
    std::map<std::uint64_t, std::shared_ptr<InspectionBatch>> running;
    {
        const std::lock_guard guard(lock_);
        running.swap(running_);
    }
    for (auto& [id, batch] : running) {
        batch->stop();
    }
}

std::expected<std::uint64_t, std::string> InspectionBatches::start(std::vector<std::string> paths,
                                                                   InspectOne inspect) {
    // The new batch starts before the old one is stopped, so a failure here leaves the old one
    // running.
    auto started =
        InspectionBatch::start(std::move(paths), std::move(inspect), inspection_threads());
    if (!started) {
        return std::unexpected(started.error());
    }
    std::map<std::uint64_t, std::shared_ptr<InspectionBatch>> before;
    std::uint64_t id = 0;
    {
        const std::lock_guard guard(lock_);
        before.swap(running_);
        // Ids start at 1 and count up, so a page with an old id cannot reach a newer batch.
        id = ++last_id_;
        running_.emplace(id, std::shared_ptr<InspectionBatch>(std::move(*started)));
    }
    // Waits, outside the lock, for the files the batch before was inspecting.
    for (auto& [old_id, batch] : before) {
        batch->stop();
    }
    return id;
}

// The returned shared_ptr keeps the batch alive through a take after lock_ is released, even if a
// new start drops it from the map.
std::shared_ptr<InspectionBatch> InspectionBatches::find(std::uint64_t batch) {
    const std::lock_guard guard(lock_);
    const auto found = running_.find(batch);
    return found == running_.end() ? nullptr : found->second;
}

std::expected<std::string, std::string> InspectionBatches::take(std::uint64_t batch,
                                                                std::chrono::milliseconds wait,
                                                                std::chrono::milliseconds pace,
                                                                std::size_t max_bytes) {
    const auto found = find(batch);
    if (!found) {
        return std::unexpected(std::string(ended_text));
    }
    return found->take(wait, pace, max_bytes);
}

std::expected<void, std::string> InspectionBatches::stop(std::uint64_t batch) {
    const auto found = find(batch);
    if (!found) {
        return std::unexpected(std::string(ended_text));
    }
    // The batch stays in the map, so answers already made can still be taken after a stop.
    found->stop();
    return {};
}

} // namespace veltrine::commands
