// The command table without any transport: names, argument decoding, the
// registry checks of each command, dialogs, byte ranges and renames.
#include "command_calls.hpp"
#include "pdf_builder.hpp"
#include "scripted_dialogs.hpp"

#include <veltrine/commands/command_table.hpp>
#include <veltrine/contract/contract.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

namespace veltrine::commands {
namespace {

using testing::expect_error;
using testing::gold_spot_pdf;
using testing::ScriptedDialogs;
using testing::single_page_pdf;
using testing::TempDir;

class CommandTableTest : public ::testing::Test {
protected:
    Reply call(std::string_view name, const nlohmann::json& arguments = nlohmann::json::object()) {
        return testing::call_command(table_, name, arguments);
    }

    std::string grant(const std::string& name, const std::string& bytes) {
        return testing::grant_file(dir_, access_, name, bytes);
    }

    TempDir dir_;
    file_access::FileAccess access_;
    ScriptedDialogs dialogs_;
    BlockingPool pool_;
    CommandTable table_{access_, dialogs_, pool_, dir_.path() / "config" / "settings.json"};
};

TEST_F(CommandTableTest, NamesAreComparedExactly) {
    for (const char* name : {"inspect", "Inspect_pdf", "inspect_pdf ", "shell:version", ""}) {
        EXPECT_FALSE(table_.dispatch(name, "{}", [](Reply) { FAIL() << "answered"; })) << name;
    }
}

TEST_F(CommandTableTest, ArgumentsAreDecodedBeforeAnyWork) {
    const std::pair<nlohmann::json, std::string> cases[] = {
        {nlohmann::json::object(), "Command read_pdf_range is missing the argument path."},
        {{{"path", 7}}, "Command read_pdf_range needs the argument path as a string."},
        {{{"path", "/x.pdf"}, {"begin", -1}, {"end", 4}},
         "Command read_pdf_range needs the argument begin as a whole number of at least 0."},
        {{{"path", "/x.pdf"}, {"begin", 0.5}, {"end", 4}},
         "Command read_pdf_range needs the argument begin as a whole number of at least 0."},
        {{{"path", "/x.pdf"}, {"begin", 0}}, "Command read_pdf_range is missing the argument end."},
    };
    for (const auto& [arguments, text] : cases) {
        expect_error(call("read_pdf_range", arguments), text);
    }
    std::promise<Reply> promise;
    table_.dispatch("inspect_pdf", "[1]", [&promise](Reply reply) { promise.set_value(reply); });
    expect_error(promise.get_future().get(),
                 "Invalid arguments for command inspect_pdf: expected a JSON object.");
}

TEST_F(CommandTableTest, InspectNeedsAGrant) {
    const auto path = dir_.write("never.pdf", single_page_pdf("/MediaBox [0 0 1 1]"));
    expect_error(call("inspect_pdf", {{"path", path.string()}}),
                 "Choose this PDF in Veltrine first.");
    const auto text_file = dir_.write("notes.txt", "x");
    expect_error(call("inspect_pdf", {{"path", text_file.string()}}), "Choose a PDF file.");

    const std::string granted = grant("job.pdf", single_page_pdf("/MediaBox [0 0 10 20]"));
    const Reply report = call("inspect_pdf", {{"path", granted}});
    ASSERT_EQ(report.kind, Reply::Kind::json) << report.body;
    const auto json = nlohmann::json::parse(report.body);
    EXPECT_EQ(json["file_name"], "job.pdf");
    EXPECT_EQ(json["pages"][0]["media_box"]["height"], 20);

    std::filesystem::remove(granted);
    expect_error(call("inspect_pdf", {{"path", granted}}),
                 "No such file or directory (os error 2)");
}

TEST_F(CommandTableTest, InspectingManyAnswersEachInTheOrderAsked) {
    const std::string good = grant("good.pdf", single_page_pdf("/MediaBox [0 0 10 20]"));
    const std::string broken = grant("broken.pdf", "%PDF-1.7 nothing else");
    const auto never = dir_.write("never.pdf", single_page_pdf("/MediaBox [0 0 1 1]")).string();
    const Reply reply = call("inspect_pdfs", {{"paths", {good, never, broken, good}}});
    ASSERT_EQ(reply.kind, Reply::Kind::json) << reply.body;
    const auto answers = nlohmann::json::parse(reply.body);
    ASSERT_EQ(answers.size(), 4U);
    const std::vector<std::string> order = {good, never, broken, good};
    for (std::size_t index = 0; index < order.size(); ++index) {
        EXPECT_EQ(answers[index]["path"], order[index]);
    }
    EXPECT_EQ(answers[0]["report"]["file_name"], "good.pdf");
    EXPECT_TRUE(answers[0]["error"].is_null());
    EXPECT_TRUE(answers[1]["report"].is_null());
    EXPECT_EQ(answers[1]["error"], "Choose this PDF in Veltrine first.");
    EXPECT_TRUE(answers[2]["report"].is_null());
    EXPECT_TRUE(answers[2]["error"].is_string());
    EXPECT_EQ(answers[3]["report"], answers[0]["report"]);

    const std::string list_wanted =
        "Command inspect_pdfs needs the argument paths as a list of 1 to 256 strings.";
    const std::pair<nlohmann::json, std::string> refused[] = {
        {nlohmann::json::object(), "Command inspect_pdfs is missing the argument paths."},
        {{{"paths", nlohmann::json::array()}}, list_wanted},
        {{{"paths", good}}, list_wanted},
        {{{"paths", {good, 7}}}, list_wanted},
        {{{"paths", std::vector<std::string>(257, good)}}, list_wanted},
    };
    for (const auto& [arguments, text] : refused) {
        expect_error(call("inspect_pdfs", arguments), text);
    }
}

// One answer stays bounded: past its size the files are answered with
// neither report nor error, for the page to ask again; the first file is
// always inspected.
TEST_F(CommandTableTest, InspectingManyStopsAtALargeAnswer) {
    std::string content = "/CS0 cs 1 scn\n";
    for (int index = 0; index < 5001; ++index) {
        content += std::to_string(index % 100) + " " + std::to_string(index / 100) + " 1 1 re f\n";
    }
    const std::string large = grant(
        "large.pdf",
        single_page_pdf("/MediaBox [0 0 100 100] /Resources << /ColorSpace << /CS0 [/Separation "
                        "/Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 "
                        "0.2 0.8 0] /N 1 >>] >> >>",
                        content));
    const std::vector<std::string> paths(40, large);
    const Reply reply = call("inspect_pdfs", {{"paths", paths}});
    ASSERT_EQ(reply.kind, Reply::Kind::json) << reply.body.substr(0, 200);
    const auto answers = nlohmann::json::parse(reply.body);
    ASSERT_EQ(answers.size(), paths.size());
    const auto first_left =
        std::find_if(answers.begin(), answers.end(),
                     [](const nlohmann::json& answer) { return answer["report"].is_null(); });
    ASSERT_NE(first_left, answers.begin());
    ASSERT_NE(first_left, answers.end()) << "every report fitted: make the file larger";
    for (auto answer = first_left; answer != answers.end(); ++answer) {
        EXPECT_TRUE((*answer)["report"].is_null());
        EXPECT_TRUE((*answer)["error"].is_null());
    }
    // At most one report past the bound, and the paths of the rest.
    const auto one_report = answers[0]["report"].dump().size();
    EXPECT_LT(reply.body.size(),
              contract::max_batch_answer_bytes + one_report + (large.size() + 64) * paths.size());
}

// Every command answers from a worker: a file system that stalls never
// holds up the thread that dispatched.
TEST_F(CommandTableTest, FileSizeRunsOnAWorker) {
    const std::string granted = grant("size.pdf", std::string(500, 'x'));
    std::promise<std::pair<Reply, std::thread::id>> promise;
    table_.dispatch("pdf_file_size", nlohmann::json{{"path", granted}}.dump(), [&](Reply reply) {
        promise.set_value({std::move(reply), std::this_thread::get_id()});
    });
    const auto [reply, thread] = promise.get_future().get();
    EXPECT_EQ(reply.kind, Reply::Kind::json);
    EXPECT_EQ(reply.body, "500");
    EXPECT_NE(thread, std::this_thread::get_id());
    const std::string empty = grant("empty.pdf", "");
    EXPECT_EQ(call("pdf_file_size", {{"path", empty}}).body, "0");
}

// A file whose name is not UTF-8 is handed to the page as text with U+FFFD
// and used through that text: inspected, measured, read and renamed into a
// destination whose name is not UTF-8 either.
TEST_F(CommandTableTest, NamesThatAreNotUtf8WorkThroughTheirText) {
    std::filesystem::create_directory(dir_.path() / "jobs");
    const std::string spot_page =
        single_page_pdf("/MediaBox [0 0 10 10] /Resources << /ColorSpace << /CS0 [/Separation "
                        "/Gold /DeviceCMYK << /FunctionType 2 /C1 [0 0 1 0] /N 1 >>] >> >>",
                        "/CS0 cs 1 scn 0 0 5 5 re f");
    dir_.write("jobs/caf\xE9.pdf", spot_page);
    dialogs_.answer(std::vector<std::optional<std::string>>{(dir_.path() / "jobs").string()});
    const Reply chosen = call("choose_folder_pdfs");
    ASSERT_EQ(chosen.kind, Reply::Kind::json) << chosen.body;
    const std::string text = (dir_.path() / "jobs" / "caf\xEF\xBF\xBD.pdf").string();
    EXPECT_EQ(nlohmann::json::parse(chosen.body), nlohmann::json::array({text}));

    const Reply report = call("inspect_pdf", {{"path", text}});
    ASSERT_EQ(report.kind, Reply::Kind::json) << report.body;
    EXPECT_EQ(nlohmann::json::parse(report.body)["file_name"], "caf\xEF\xBF\xBD.pdf");
    EXPECT_EQ(call("pdf_file_size", {{"path", text}}).body, std::to_string(spot_page.size()));
    const Reply range = call("read_pdf_range", {{"path", text}, {"begin", 0}, {"end", 8}});
    EXPECT_EQ(range.body, spot_page.substr(0, 8));

    const std::string output = (dir_.path() / "jobs" / "r\xE9sum\xE9.pdf").string();
    dialogs_.answer(std::vector<std::optional<std::string>>{output});
    const Reply destination = call("choose_spot_destination", {{"path", text}});
    ASSERT_EQ(destination.kind, Reply::Kind::json) << destination.body;
    EXPECT_EQ(dialogs_.last_proposed_name, "caf\xEF\xBF\xBD-edited.pdf");
    const std::string output_text = nlohmann::json::parse(destination.body).get<std::string>();
    EXPECT_EQ(output_text, (dir_.path() / "jobs" / "r\xEF\xBF\xBDsum\xEF\xBF\xBD.pdf").string());
    const Reply renamed = call(
        "rename_spot",
        {{"path", text}, {"source", "Gold"}, {"target", "Silver"}, {"destination", output_text}});
    ASSERT_EQ(renamed.kind, Reply::Kind::json) << renamed.body;
    EXPECT_TRUE(std::filesystem::exists(output)) << "written under the granted bytes";
    EXPECT_EQ(call("pdf_file_size", {{"path", output_text}}).kind, Reply::Kind::json)
        << "the copy is granted through its text too";
}

// Two granted files that show as the same text: the text names neither.
TEST_F(CommandTableTest, TextShownForTwoGrantedFilesIsRefused) {
    const std::string latin1 = grant("a\xE9.pdf", "%PDF");
    const std::string literal = grant("a\xEF\xBF\xBD.pdf", "%PDF");
    EXPECT_EQ(latin1, literal);
    expect_error(call("pdf_file_size", {{"path", literal}}),
                 "Two chosen files have names that look the same here. Rename one of them and "
                 "choose it again.");
}

struct RangeCase {
    std::uint64_t begin;
    std::uint64_t end;
    std::string error; // empty when the bytes come back
};

TEST_F(CommandTableTest, ReadPdfRange) {
    std::string data(3'000'000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>(i * 7 % 251);
    }
    const std::string granted = grant("big.pdf", data);
    const RangeCase cases[] = {
        {0, 500, ""},
        {1'048'576, 2'097'152, ""},
        {0, 1'048'576, ""},
        {0, 1'048'577, "Invalid PDF byte range."},
        {5, 5, "Invalid PDF byte range."},
        {6, 5, "Invalid PDF byte range."},
        {2'999'999, 3'000'000, ""},
        {2'999'999, 3'000'001, "PDF byte range exceeds the file size."},
    };
    for (const auto& sample : cases) {
        const Reply reply = call("read_pdf_range",
                                 {{"path", granted}, {"begin", sample.begin}, {"end", sample.end}});
        if (sample.error.empty()) {
            ASSERT_EQ(reply.kind, Reply::Kind::bytes) << reply.body;
            EXPECT_EQ(reply.body, data.substr(sample.begin, sample.end - sample.begin));
        } else {
            expect_error(reply, sample.error);
        }
    }
    const auto never = dir_.write("never.pdf", "x");
    expect_error(call("read_pdf_range", {{"path", never.string()}, {"begin", 9}, {"end", 1}}),
                 "Choose this PDF in Veltrine first.");
}

TEST_F(CommandTableTest, ManyCallsInFlightAllAnswerCorrectly) {
    std::string data(4'194'304, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>(i % 253);
    }
    const std::string big = grant("many.pdf", data);
    const std::string page = grant("page.pdf", single_page_pdf("/MediaBox [0 0 5 5]", "0 g"));
    std::vector<std::future<Reply>> replies;
    std::vector<std::promise<Reply>> promises(64);
    for (std::size_t i = 0; i < promises.size(); ++i) {
        replies.push_back(promises[i].get_future());
        const nlohmann::json arguments =
            i % 2 == 0 ? nlohmann::json{{"path", big},
                                        {"begin", (i / 2) % 4 * 1'048'576},
                                        {"end", ((i / 2) % 4 + 1) * 1'048'576}}
                       : nlohmann::json{{"path", page}};
        table_.dispatch(i % 2 == 0 ? "read_pdf_range" : "inspect_pdf", arguments.dump(),
                        [&promises, i](Reply reply) { promises[i].set_value(std::move(reply)); });
    }
    for (std::size_t i = 0; i < replies.size(); ++i) {
        const Reply reply = replies[i].get();
        if (i % 2 == 0) {
            ASSERT_EQ(reply.kind, Reply::Kind::bytes);
            EXPECT_EQ(reply.body, data.substr((i / 2) % 4 * 1'048'576, 1'048'576));
        } else {
            ASSERT_EQ(reply.kind, Reply::Kind::json);
            EXPECT_TRUE(reply.body.starts_with(R"({"file_name":"page.pdf")"));
        }
    }
}

TEST_F(CommandTableTest, ChoosingFiles) {
    const auto a = dir_.write("a.pdf", "%PDF").string();
    const auto b = dir_.write("b.pdf", "%PDF").string();
    std::filesystem::create_symlink(a, dir_.path() / "link.pdf");

    dialogs_.answer(std::nullopt);
    EXPECT_EQ(call("choose_pdfs").body, "null");

    dialogs_.answer(
        std::vector<std::optional<std::string>>{b, (dir_.path() / "link.pdf").string()});
    const Reply chosen = call("choose_pdfs");
    ASSERT_EQ(chosen.kind, Reply::Kind::json) << chosen.body;
    EXPECT_EQ(nlohmann::json::parse(chosen.body), (nlohmann::json{b, a}));
    EXPECT_EQ(dialogs_.last_filter.name, "PDF documents");
    EXPECT_EQ(dialogs_.last_filter.extensions, std::vector<std::string>{"pdf"});

    dialogs_.answer(std::vector<std::optional<std::string>>{a, std::nullopt});
    const Reply refused = call("choose_pdfs");
    EXPECT_EQ(refused.kind, Reply::Kind::error);

    const auto empty_folder = dir_.path() / "empty";
    std::filesystem::create_directory(empty_folder);
    dialogs_.answer(std::vector<std::optional<std::string>>{empty_folder.string()});
    EXPECT_EQ(call("choose_folder_pdfs").body, "[]");
    dialogs_.answer(std::nullopt);
    EXPECT_EQ(call("choose_folder_pdfs").body, "null");
}

TEST_F(CommandTableTest, ChoosingADestinationGrantsOneRename) {
    const std::string source = grant("Proof.final.PDF", "%PDF");
    dialogs_.answer(std::nullopt);
    EXPECT_EQ(call("choose_spot_destination", {{"path", source}}).body, "null");
    EXPECT_EQ(dialogs_.last_folder, dir_.path().string());
    EXPECT_EQ(dialogs_.last_proposed_name, "Proof.final-edited.pdf");

    const std::string output = (dir_.path() / "out.pdf").string();
    dialogs_.answer(std::vector<std::optional<std::string>>{output});
    EXPECT_EQ(call("choose_spot_destination", {{"path", source}}).body,
              nlohmann::json(output).dump());

    dialogs_.answer(std::vector<std::optional<std::string>>{source});
    expect_error(call("choose_spot_destination", {{"path", source}}),
                 "Choose a new file name. Existing files are not overwritten.");
}

TEST_F(CommandTableTest, RenameUsesUpItsDestinationGrant) {
    const std::string source = grant("spot.pdf", gold_spot_pdf());
    const std::string output = (dir_.path() / "renamed.pdf").string();
    const nlohmann::json arguments = {
        {"path", source}, {"source", "Gold"}, {"target", "Silver"}, {"destination", output}};
    expect_error(call("rename_spot", arguments), "Choose a destination in Veltrine first.");

    ASSERT_TRUE(access_.register_destination(output));
    const Reply first = call("rename_spot", arguments);
    ASSERT_EQ(first.kind, Reply::Kind::json) << first.body;
    EXPECT_EQ(nlohmann::json::parse(first.body)["spot_inks"][0]["name"], "Silver");
    EXPECT_TRUE(access_.require_file(output)) << "the copy is granted";
    expect_error(call("rename_spot", arguments),
                 "Choose a new file name. Existing files are not overwritten.");

    const std::string second_output = (dir_.path() / "second.pdf").string();
    ASSERT_TRUE(access_.register_destination(second_output));
    nlohmann::json missing_ink = arguments;
    missing_ink["destination"] = second_output;
    missing_ink["source"] = "Nowhere";
    expect_error(call("rename_spot", missing_ink),
                 "The spot color definition was not found in this PDF.");
    expect_error(call("rename_spot", missing_ink), "Choose a destination in Veltrine first.");
}

TEST(DropEventPayload, OkWithSortedPathsOrErr) {
    TempDir dir;
    file_access::FileAccess access;
    std::filesystem::create_directory(dir.path() / "a");
    const auto inner = dir.write("a/x.pdf", "%PDF");
    const auto outer = dir.write("b.pdf", "%PDF");
    const auto notes = dir.write("notes.txt", "x");
    const auto payload = nlohmann::json::parse(drop_event_payload(
        access, {outer.string(), (dir.path() / "a").string(), notes.string(), outer.string()}));
    EXPECT_EQ(payload, (nlohmann::json{{"Ok", {inner.string(), outer.string()}}}));
    const auto failed =
        nlohmann::json::parse(drop_event_payload(access, {(dir.path() / "gone.pdf").string()}));
    EXPECT_EQ(failed, (nlohmann::json{{"Err", "No such file or directory (os error 2)"}}));
}

} // namespace
} // namespace veltrine::commands
