// veltrine-cli as a terminal user meets it: reports on standard output, one
// error line per failed file on standard error, exit status 1 on any failure.
#include "pdf_builder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

using veltrine::testing::read_file;
using veltrine::testing::single_page_pdf;
using veltrine::testing::TempDir;

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::size_t count_lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class VeltrineCli : public ::testing::Test {
protected:
    CliRun run(const std::string& arguments) {
        const auto out = dir_.path() / "stdout";
        const auto err = dir_.path() / "stderr";
        const std::string command = std::string("'") + VELTRINE_CLI + "' " + arguments + " >'" +
                                    out.string() + "' 2>'" + err.string() + "'";
        const int raw = std::system(command.c_str());
        CliRun result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = read_file(out);
        result.err = read_file(err);
        return result;
    }
    std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

    TempDir dir_;
};

TEST_F(VeltrineCli, PrintsOneCompactReportPerFile) {
    const auto first = dir_.write("a.pdf", single_page_pdf("/MediaBox [0 0 612 792]", "0 g"));
    const auto second = dir_.write("b b.pdf", single_page_pdf("/MediaBox [0 0 10 10]"));
    const CliRun result = run("inspect " + quoted(first) + " " + quoted(second));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    ASSERT_EQ(count_lines(result.out), 2U);
    EXPECT_TRUE(result.out.starts_with(R"({"file_name":"a.pdf","pdf_version":"PDF 1.7",)"));
    EXPECT_NE(result.out.find("\n{\"file_name\":\"b b.pdf\""), std::string::npos);
    EXPECT_EQ(result.out.find(": "), std::string::npos) << "compact JSON has no spaces";
}

TEST_F(VeltrineCli, EachBadInputGivesOneClearErrorLine) {
    std::string truncated = single_page_pdf("/MediaBox [0 0 612 792]", "0 g");
    truncated.resize(truncated.size() / 3);
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {dir_.path() / "missing.pdf", "No such file or directory (os error 2)"},
        {dir_.path(), "Is a directory (os error 21)"},
        {dir_.write("empty.pdf", ""), "This file is empty, so it is not a PDF."},
        {dir_.write("truncated.pdf", truncated), "This file could not be read as a PDF: "},
        {dir_.write("notes.pdf", "just some notes\n"), "This file could not be read as a PDF: "},
    };
    for (const auto& [path, expected] : cases) {
        const CliRun result = run("inspect " + quoted(path));
        EXPECT_EQ(result.status, 1) << path;
        EXPECT_EQ(result.out, "") << path;
        ASSERT_EQ(count_lines(result.err), 1U) << result.err;
        EXPECT_TRUE(result.err.starts_with(path.string() + ": " + expected)) << result.err;
    }
}

TEST_F(VeltrineCli, AFailedFileDoesNotStopTheOthers) {
    const auto good = dir_.write("good.pdf", single_page_pdf("/MediaBox [0 0 612 792]"));
    const CliRun result = run("inspect " + quoted(dir_.path() / "nope.pdf") + " " + quoted(good));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(count_lines(result.out), 1U);
    EXPECT_EQ(count_lines(result.err), 1U);
}

TEST_F(VeltrineCli, UsageErrors) {
    for (const char* arguments : {"", "inspect", "frobnicate x.pdf"}) {
        const CliRun result = run(arguments);
        EXPECT_EQ(result.status, 2) << arguments;
        EXPECT_TRUE(result.err.starts_with("usage: veltrine-cli")) << arguments;
    }
}

} // namespace
