// Commands fed what a hostile or broken page might send, and files that
// change under them.
#include "pdf_builder.hpp"

#include <veltrine/commands/command_table.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <future>

namespace veltrine::commands {
namespace {

using testing::TempDir;

class NoDialogs final : public Dialogs {
public:
    std::optional<std::vector<DialogEntry>> open_files(const FileFilter&) override {
        return std::nullopt;
    }
    std::optional<DialogEntry> pick_folder() override { return std::nullopt; }
    std::optional<DialogEntry> save_file(const FileFilter&, const std::string&,
                                         const std::string&) override {
        return std::nullopt;
    }
};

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
    CommandTable table_{access_, dialogs_, pool_};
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
