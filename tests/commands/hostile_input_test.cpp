// Commands fed what a hostile or broken page might send, and files that
// change under them.
#include "cancelled_dialogs.hpp"
#include "pdf_builder.hpp"

#include <veltrine/commands/command_table.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <future>
#include <sys/stat.h>

namespace veltrine::commands {
namespace {

using testing::TempDir;

using NoDialogs = testing::CancelledDialogs;

class HostileInput : public ::testing::Test {
protected:
    Reply call(std::string_view name, std::string_view arguments) {
        std::promise<Reply> promise;
        auto future = promise.get_future();
        EXPECT_TRUE(table_.dispatch(
            name, arguments, [&promise](Reply reply) { promise.set_value(std::move(reply)); }));
        return future.get();
    }

    TempDir dir_;
    file_access::FileAccess access_;
    NoDialogs dialogs_;
    BlockingPool pool_;
    CommandTable table_{access_, dialogs_, pool_, dir_.path() / "config" / "settings.json"};
};

TEST_F(HostileInput, MalformedArgumentsGetOneErrorText) {
    const std::string granted_path = dir_.write("a.pdf", std::string(100, 'x')).string();
    ASSERT_TRUE(access_.register_files({granted_path}));
    const std::string path = nlohmann::json(granted_path).dump();
    const std::pair<std::string, std::string> cases[] = {
        {"read_pdf_range", "not json"},
        {"read_pdf_range", "{\"path\": " + path + ", \"begin\": 0, \"end\": 18446744073709551616}"},
        {"read_pdf_range", "{\"path\": " + path + ", \"begin\": 1e3, \"end\": 2000}"},
        {"read_pdf_range", "{\"path\": " + path + ", \"begin\": \"0\", \"end\": 10}"},
        {"read_pdf_range", "{\"path\": " + path + ", \"begin\": 0, \"end\": 18446744073709551615}"},
        {"read_pdf_range", "{\"path\": " + path +
                               ", \"begin\": 18446744073709551614, "
                               "\"end\": 18446744073709551615}"},
        {"inspect_pdf", "{\"path\": \"" + granted_path + "\\u0000.pdf\"}"},
        {"inspect_pdf", "{\"path\": \"\\ud800.pdf\"}"},
        {"inspect_pdf", "{\"path\": [" + path + "]}"},
        {"inspect_pdf", "{\"path\": null}"},
        {"inspect_pdf", std::string(100'000, '[')},
        {"inspect_pdf", "{\"path\": \"" + dir_.path().string() + "/sub/../a.pdf\"}"},
        {"rename_spot", "{\"path\": " + path +
                            ", \"source\": \"A\", \"target\": \"B\", "
                            "\"destination\": \"/proc/self/../../etc/passwd.pdf\"}"},
    };
    for (const auto& [command, arguments] : cases) {
        const Reply reply = call(command, arguments);
        EXPECT_EQ(reply.kind, Reply::Kind::error) << command << " " << arguments.substr(0, 80);
        EXPECT_FALSE(reply.body.empty());
    }
}

// Every argument of every command that takes one, replaced in turn by a value
// of the wrong type, a huge or negative number, a path with a NUL byte or a
// text that is not UTF-8: each call gets one error text and writes nothing.
TEST_F(HostileInput, EveryArgumentRefusesValuesOfTheWrongShape) {
    const std::string source =
        dir_.write("s.pdf", testing::single_page_pdf("/MediaBox [0 0 1 1]")).string();
    ASSERT_TRUE(access_.register_files({source}));
    const std::string output = (dir_.path() / "out.pdf").string();
    const std::vector<std::pair<std::string, nlohmann::json>> commands = {
        {"pdf_file_size", {{"path", source}}},
        {"inspect_pdf", {{"path", source}}},
        {"choose_spot_destination", {{"path", source}}},
        {"read_pdf_range", {{"path", source}, {"begin", 0}, {"end", 10}}},
        {"rename_spot",
         {{"path", source}, {"source", "Gold"}, {"target", "Silver"}, {"destination", output}}},
        {"render_separations",
         {{"path", source}, {"page", 1}, {"dpi", 72}, {"profile", "sheetfed-offset"}}},
        {"read_separation_plate", {{"handle", "plates-1"}, {"plate", 0}}},
        {"separations_coverage", {{"path", source}, {"dpi", 72}, {"render", true}}},
    };
    // Values a command takes: null for the chosen profile or its resolution,
    // true for a flag.
    const auto takes = [](const std::string& command, const std::string& key,
                          const std::string& value) {
        return (value == "null" &&
                (key == "profile" || (command == "separations_coverage" && key == "dpi"))) ||
               (value == "true" && key == "render");
    };
    // JSON text of each value, spliced in as written.
    const std::vector<std::string> text_values = {"42",
                                                  "-1",
                                                  "1e400",
                                                  "18446744073709551616",
                                                  "null",
                                                  "true",
                                                  "[]",
                                                  "{}",
                                                  "\"" + source + "\\u0000.pdf\"",
                                                  "\"\\ud800.pdf\"",
                                                  "\"\xff\xfe.pdf\"",
                                                  "\"\""};
    const std::vector<std::string> number_values = {
        "-1", "1.5", "1e3", "18446744073709551616", "\"10\"", "null", "[0]", "{}", "\"\xff\""};
    for (const auto& [command, arguments] : commands) {
        for (const auto& [key, value] : arguments.items()) {
            const bool is_number = value.is_number();
            for (const auto& hostile : is_number ? number_values : text_values) {
                if (takes(command, key, hostile)) {
                    continue;
                }
                nlohmann::json others = arguments;
                others[key] = "PLACEHOLDER";
                std::string text = others.dump();
                text.replace(text.find("\"PLACEHOLDER\""), 13, hostile);
                const Reply reply = call(command, text);
                EXPECT_EQ(reply.kind, Reply::Kind::error)
                    << command << " " << key << "=" << hostile;
                EXPECT_FALSE(reply.body.empty()) << command << " " << key << "=" << hostile;
            }
        }
    }
    // The argument-less commands refuse arguments that are no JSON object.
    for (const char* command : {"choose_pdfs", "choose_folder_pdfs"}) {
        for (const char* text : {"[]", "\"x\"", "{", "\xff", "{\"a\": \"\\ud800\"}"}) {
            EXPECT_EQ(call(command, text).kind, Reply::Kind::error) << command << " " << text;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(HostileInput, TraversalReachesOnlyGrantedFiles) {
    std::filesystem::create_directory(dir_.path() / "sub");
    const auto granted = dir_.write("a.pdf", "%PDF-1.7").string();
    ASSERT_TRUE(access_.register_files({granted}));
    const auto other = dir_.write("b.pdf", "%PDF-1.7").string();
    // Through ".." the granted file is still the granted file; the other is not.
    const std::string via_parent = (dir_.path() / "sub" / ".." / "a.pdf").string();
    EXPECT_EQ(call("pdf_file_size", nlohmann::json{{"path", via_parent}}.dump()).body, "8");
    const std::string other_via_parent = (dir_.path() / "sub" / ".." / "b.pdf").string();
    EXPECT_EQ(call("pdf_file_size", nlohmann::json{{"path", other_via_parent}}.dump()).body,
              "Choose this PDF in Veltrine first.");
    EXPECT_EQ(call("pdf_file_size", nlohmann::json{{"path", other}}.dump()).body,
              "Choose this PDF in Veltrine first.");
}

TEST_F(HostileInput, SymlinkSwappedAfterTheGrantServesNothingElse) {
    const auto real = dir_.write("real.pdf", "%PDF-granted").string();
    const auto secret = dir_.write("secret.pdf", "%PDF-secret!").string();
    const auto link = (dir_.path() / "link.pdf").string();
    std::filesystem::create_symlink(real, link);
    ASSERT_TRUE(access_.register_files({link}));
    // The grant names the file the link pointed to; pointing the link at
    // another file afterwards does not extend it.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(secret, link);
    const Reply reply =
        call("read_pdf_range", nlohmann::json{{"path", link}, {"begin", 0}, {"end", 5}}.dump());
    EXPECT_EQ(reply.kind, Reply::Kind::error);
    EXPECT_EQ(reply.body, "Choose this PDF in Veltrine first.");
}

TEST_F(HostileInput, DestinationFolderSwappedForALinkAfterTheGrantWritesNothing) {
    const auto source =
        dir_.write("s.pdf", testing::single_page_pdf("/MediaBox [0 0 1 1]")).string();
    ASSERT_TRUE(access_.register_files({source}));
    const auto folder = dir_.path() / "out";
    const auto elsewhere = dir_.path() / "elsewhere";
    std::filesystem::create_directory(folder);
    std::filesystem::create_directory(elsewhere);
    const std::string output = (folder / "copy.pdf").string();
    ASSERT_TRUE(access_.register_destination(output));
    // The granted folder now leads somewhere the user never chose.
    std::filesystem::remove(folder);
    std::filesystem::create_directory_symlink(elsewhere, folder);
    const Reply reply = call("rename_spot", nlohmann::json{{"path", source},
                                                           {"source", "Gold"},
                                                           {"target", "Silver"},
                                                           {"destination", output}}
                                                .dump());
    EXPECT_EQ(reply.kind, Reply::Kind::error);
    EXPECT_EQ(reply.body, "Choose a destination in Veltrine first.");
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

TEST_F(HostileInput, FileShrinkingBetweenSizeAndRange) {
    const auto path = dir_.write("shrink.pdf", std::string(4096, 'x')).string();
    ASSERT_TRUE(access_.register_files({path}));
    EXPECT_EQ(call("pdf_file_size", nlohmann::json{{"path", path}}.dump()).body, "4096");
    std::filesystem::resize_file(path, 100);
    const Reply reply =
        call("read_pdf_range", nlohmann::json{{"path", path}, {"begin", 0}, {"end", 4096}}.dump());
    EXPECT_EQ(reply.kind, Reply::Kind::error);
    EXPECT_EQ(reply.body, "PDF byte range exceeds the file size.");
}

// A FIFO with a PDF name is never waited on: a walk skips it, and one swapped
// in for a granted file is refused by every command that reads.
TEST_F(HostileInput, FifoNamedLikeAPdf) {
    std::filesystem::create_directory(dir_.path() / "drop");
    const auto real = dir_.write("drop/a.pdf", "%PDF-1.7").string();
    const auto fifo = (dir_.path() / "drop" / "x.pdf").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto dropped =
        nlohmann::json::parse(drop_event_payload(access_, {(dir_.path() / "drop").string()}));
    EXPECT_EQ(dropped, (nlohmann::json{{"Ok", {real}}}));

    std::filesystem::remove(real);
    ASSERT_EQ(::mkfifo(real.c_str(), 0600), 0);
    const std::string path = nlohmann::json(real).dump();
    for (const auto& [command, arguments] : std::vector<std::pair<std::string, std::string>>{
             {"inspect_pdf", "{\"path\": " + path + "}"},
             {"pdf_file_size", "{\"path\": " + path + "}"},
             {"read_pdf_range", "{\"path\": " + path + ", \"begin\": 0, \"end\": 4}"},
         }) {
        const Reply reply = call(command, arguments);
        EXPECT_EQ(reply.kind, Reply::Kind::error) << command;
        EXPECT_EQ(reply.body, "Choose a PDF file.") << command;
    }
}

TEST_F(HostileInput, DestinationFolderThatVanishes) {
    const auto source =
        dir_.write("s.pdf", testing::single_page_pdf("/MediaBox [0 0 1 1]")).string();
    ASSERT_TRUE(access_.register_files({source}));
    const auto folder = dir_.path() / "out";
    std::filesystem::create_directory(folder);
    const std::string output = (folder / "copy.pdf").string();
    ASSERT_TRUE(access_.register_destination(output));
    std::filesystem::remove(folder);
    const Reply reply = call("rename_spot", nlohmann::json{{"path", source},
                                                           {"source", "Gold"},
                                                           {"target", "Silver"},
                                                           {"destination", output}}
                                                .dump());
    EXPECT_EQ(reply.kind, Reply::Kind::error);
    EXPECT_EQ(reply.body, "No such file or directory (os error 2)");
}

} // namespace
} // namespace veltrine::commands
