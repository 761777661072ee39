// The batch the core runs on its own: every file answered once, bounded
// answers, no new file while the page takes nothing, a stop that lets the
// running files finish, and one batch at a time.
#include "inspection_batch.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltrine::commands {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Handed to take as its longest wait. It is far above what these small inspections need, so a slow
// machine does not make a take come back empty.
constexpr milliseconds long_wait = seconds(30);
constexpr std::size_t any_size = std::size_t{1} << 30;

std::vector<std::string> paths_named(int count) {
    std::vector<std::string> paths;
    for (int index = 0; index < count; ++index) {
        paths.push_back("/jobs/" + std::to_string(index) + ".pdf");
    }
    return paths;
}

// A report that names its file.
Reply report_of(const std::string& path) {
    return Reply::json(nlohmann::json{{"file_name", path}}.dump());
}

nlohmann::json take(InspectionBatch& batch, milliseconds pace = milliseconds(0),
                    std::size_t max_bytes = any_size) {
    return nlohmann::json::parse(batch.take(long_wait, pace, max_bytes));
}

// Takes answers until the batch says nothing more will come.
std::vector<nlohmann::json> take_all(InspectionBatch& batch) {
    // Answers are added before finished is looked at, since the take that reports the end can
    // still carry the last answers.
    std::vector<nlohmann::json> answers;
    for (;;) {
        const auto taken = take(batch);
        for (const auto& answer : taken["answers"]) {
            answers.push_back(answer);
        }
        if (taken["finished"]) {
            EXPECT_TRUE(taken["inspecting"].empty());
            return answers;
        }
    }
}

// Takes the paths by value, so a test can pass its list and still compare the answers with it
// afterwards. A refused start is recorded with its error and comes back as null.
std::unique_ptr<InspectionBatch> start(std::vector<std::string> paths, InspectOne inspect,
                                       unsigned threads,
                                       std::size_t held_budget = held_answers_budget) {
    auto batch = InspectionBatch::start(std::move(paths), std::move(inspect), threads, held_budget);
    EXPECT_TRUE(batch) << (batch ? "" : batch.error());
    return batch ? std::move(*batch) : nullptr;
}

TEST(InspectionBatch, AnswersEveryFileOnceWithItsReportOrItsError) {
    auto paths = paths_named(40);
    paths.emplace_back("/jobs/locked.pdf");
    paths.emplace_back("/jobs/crashing.pdf");
    auto batch = start(
        paths,
        [](const std::string& path) {
            if (path == "/jobs/locked.pdf") {
                return Reply::error("This PDF is protected by a password and cannot be inspected.");
            }
            if (path == "/jobs/crashing.pdf") {
                // The exception's own text must not reach the answer: the test expects a fixed
                // sentence for this file, while the other 41 are answered as usual.
                throw std::runtime_error("out of memory");
            }
            return report_of(path);
        },
        3);
    const auto answers = take_all(*batch);

    // This count and the set below together prove once each: 40 + 2 = 42 answers with 42 different
    // paths. With three threads the order is not fixed, hence a set.
    ASSERT_EQ(answers.size(), paths.size());
    std::set<std::string> answered;
    for (const auto& answer : answers) {
        const std::string path = answer["path"];
        answered.insert(path);
        if (path == "/jobs/locked.pdf") {
            EXPECT_TRUE(answer["report"].is_null());
            EXPECT_EQ(answer["error"],
                      "This PDF is protected by a password and cannot be inspected.");
        } else if (path == "/jobs/crashing.pdf") {
            // A failure the inspection did not answer itself fails its file alone.
            EXPECT_TRUE(answer["report"].is_null());
            EXPECT_EQ(answer["error"], "Veltrine could not finish inspecting this file. Close "
                                       "other programs and try again.");
        } else {
            EXPECT_EQ(answer["report"]["file_name"], path);
            EXPECT_TRUE(answer["error"].is_null());
        }
    }
    EXPECT_EQ(answered, std::set<std::string>(paths.begin(), paths.end()));
    // Finished stays finished.
    EXPECT_TRUE(take(*batch)["finished"]);
    EXPECT_TRUE(take(*batch)["answers"].empty());
}

TEST(InspectionBatch, AnAnswerHoldsAboutMaxBytesAndAlwaysOneFile) {
    std::atomic<int> inspected = 0;
    std::promise<void> release;
    auto released = release.get_future().share();
    auto batch = start(
        paths_named(30),
        [&inspected, released](const std::string& path) {
            if (path != "/jobs/0.pdf") {
                released.wait();
            }
            ++inspected;
            // Each report is about 235 bytes: 200 of padding and some 35 of keys and path. At most
            // four of them fit in the 1000 bytes asked for below.
            return Reply::json(R"({"padding":")" + std::string(200, 'x') + R"(","file":")" + path +
                               R"("})");
        },
        1);
    // The first answer comes as soon as there is one; later ones gather
    // until they fill the size asked for, the pace being long.
    ASSERT_EQ(take(*batch)["answers"].size(), 1U);
    release.set_value();
    const std::string bounded = batch->take(long_wait, seconds(30), 1000);
    const auto bounded_json = nlohmann::json::parse(bounded);
    EXPECT_GE(bounded_json["answers"].size(), 2U);
    EXPECT_LE(bounded.size(), 1000U + 100U); // the closing fields beyond the answers
    // Smaller than one answer: one all the same.
    EXPECT_EQ(take(*batch, milliseconds(0), 10)["answers"].size(), 1U);
    // Drains the batch before counting. Each inspection raises the counter before it returns its
    // report, so 30 after the end means that cutting answers by size neither skipped a file nor
    // inspected one twice.
    take_all(*batch);
    EXPECT_EQ(inspected, 30);
}

TEST(InspectionBatch, StartsNoFileWhileTheAnswersNotTakenFillTheBudget) {
    std::atomic<int> started = 0;
    auto batch = start(
        paths_named(6),
        [&started](const std::string& path) {
            ++started;
            return report_of(path);
        },
        1, 1);
    // One answer fills the budget: the worker waits for each to be taken
    // before it starts the next file, so every take finds exactly one.
    for (int taken = 1; taken <= 6; ++taken) {
        const auto answers = take(*batch);
        ASSERT_EQ(answers["answers"].size(), 1U) << "take " << taken;
        // The allowance of one is for the worker: a take makes room, and the next file may have
        // started before this line reads the counter. After take 2, started is 2 or 3, not 4.
        EXPECT_LE(started, taken + 1);
    }
    EXPECT_TRUE(take(*batch)["finished"]);
}

TEST(InspectionBatch, AStopLetsTheRunningFileFinishAndStartsNoOther) {
    // Set when file 0 starts, so the test knows that it is running and not just queued. A promise
    // can be set once only, hence the path check.
    std::promise<void> running;
    std::promise<void> release;
    auto released = release.get_future().share();
    auto batch = start(
        paths_named(5),
        [&running, released](const std::string& path) {
            if (path == "/jobs/0.pdf") {
                running.set_value();
                released.wait();
            }
            return report_of(path);
        },
        1);
    running.get_future().wait();
    // A zero wait asks for the state as it is. File 0 is held by the release, so there is nothing
    // to hand out, and take must return instead of waiting for it.
    const auto meanwhile =
        nlohmann::json::parse(batch->take(milliseconds(0), milliseconds(0), any_size));
    EXPECT_TRUE(meanwhile["answers"].empty());
    EXPECT_EQ(meanwhile["inspecting"], nlohmann::json::array({"/jobs/0.pdf"}));
    EXPECT_FALSE(meanwhile["finished"]);

    // The stop has to come before the release. The other way round the worker could finish file 0
    // and start file 1 before the stop reached it, and the count below would vary.
    batch->stop();
    release.set_value();
    const auto answers = take_all(*batch);
    // Files 1 to 4 are left out altogether: a stopped batch does not answer them with an error
    // either.
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers[0]["path"], "/jobs/0.pdf");
}

TEST(InspectionBatch, ThePaceNeverHoldsBackTheLastAnswers) {
    std::promise<void> release;
    auto released = release.get_future().share();
    auto batch = start(
        paths_named(3),
        [released](const std::string& path) {
            if (path != "/jobs/0.pdf") {
                released.wait();
            }
            return report_of(path);
        },
        1);
    ASSERT_EQ(take(*batch)["answers"].size(), 1U);
    release.set_value();
    // A pace far longer than the batch: the answers still come as it ends.
    const auto before = std::chrono::steady_clock::now();
    const auto last = take(*batch, seconds(30));
    // Half the pace: a take that sat the pace out would need 30 seconds, so 15 tells the two apart
    // with room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - before, seconds(15));
    EXPECT_EQ(last["answers"].size(), 2U);
    EXPECT_TRUE(last["finished"]);
}

TEST(InspectionBatches, ANewBatchEndsTheOneBefore) {
    InspectionBatches batches;
    const auto first = batches.start(paths_named(3), report_of);
    ASSERT_TRUE(first);
    const auto second = batches.start(paths_named(2), report_of);
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second);

    const std::string ended =
        "This inspection has ended: another one took its place. Open the files again.";
    const auto old_answers = batches.take(*first, long_wait, milliseconds(0), any_size);
    ASSERT_FALSE(old_answers);
    EXPECT_EQ(old_answers.error(), ended);
    const auto old_stop = batches.stop(*first);
    ASSERT_FALSE(old_stop);
    EXPECT_EQ(old_stop.error(), ended);
    EXPECT_FALSE(batches.stop(*second + 100));

    std::size_t answered = 0;
    for (bool finished = false; !finished;) {
        const auto taken = batches.take(*second, long_wait, milliseconds(0), any_size);
        ASSERT_TRUE(taken);
        const auto json = nlohmann::json::parse(*taken);
        // The two answers may come in one take or in two, so they are summed. finished is read
        // after the sum, so the last take's answers count as well.
        answered += json["answers"].size();
        finished = json["finished"];
    }
    EXPECT_EQ(answered, 2U);
}

} // namespace
} // namespace veltrine::commands
