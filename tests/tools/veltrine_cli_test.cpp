// veltrine-cli as a terminal user meets it: reports on standard output, one
// error line per failed file on standard error, exit status 1 on any failure;
// `check` with its verdicts, formats and exit statuses.
#include "cli_process.hpp"
#include "pdf_builder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

using veltrine::testing::CliRun;
using veltrine::testing::count_lines;
using veltrine::testing::read_file;
using veltrine::testing::single_page_pdf;
using veltrine::testing::TempDir;

class VeltrineCli : public ::testing::Test {
protected:
    // The arguments are one piece of shell text, not a list, so paths have to go through quoted()
    // or a name such as "b b.pdf" would fall apart into two words. Standard output goes to a file,
    // so the program does not see a terminal.
    CliRun run(const std::string& arguments) {
        const auto out = dir_.path() / "stdout";
        const auto err = dir_.path() / "stderr";
        const std::string command = std::string("'") + VELTRINE_CLI + "' " + arguments + " >'" +
                                    out.string() + "' 2>'" + err.string() + "'";
        const int raw = std::system(command.c_str());
        CliRun result;
        // std::system returns a wait status, not the exit status itself. A shell that did not end
        // normally gives -1, which none of the expected statuses equals.
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = read_file(out);
        result.err = read_file(err);
        return result;
    }
    // Single quotes keep the shell from splitting or expanding the path; the path must not contain
    // one itself.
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
    // The line break in the search text ties the second report to the start of a line, so the
    // order of the files is checked along with the name.
    EXPECT_NE(result.out.find("\n{\"file_name\":\"b b.pdf\""), std::string::npos);
    EXPECT_EQ(result.out.find(": "), std::string::npos) << "compact JSON has no spaces";
}

TEST_F(VeltrineCli, EachBadInputGivesOneClearErrorLine) {
    std::string truncated = single_page_pdf("/MediaBox [0 0 612 792]", "0 g");
    // A PDF keeps its cross-reference table and trailer at the end, so the first third still
    // begins like a PDF but has lost what is needed to find its objects.
    truncated.resize(truncated.size() / 3);
    auto too_deep = dir_.path() / "deep";
    // Forty folders, one inside the other, with no file in them. The run is given the topmost one,
    // and the depth alone has to make it fail.
    for (int level = 0; level < 40; ++level) {
        too_deep /= "d";
    }
    std::filesystem::create_directories(too_deep);
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {dir_.path() / "missing.pdf", "No such file or directory (os error 2)"},
        {dir_.path() / "deep", "Folder nesting is too deep to inspect safely."},
        {dir_.write("empty.pdf", ""), "This file is empty, so it is not a PDF."},
        {dir_.write("truncated.pdf", truncated), "This file could not be read as a PDF: "},
        {dir_.write("notes.pdf", "just some notes\n"), "This file could not be read as a PDF: "},
    };
    for (const auto& [path, expected] : cases) {
        const CliRun result = run("inspect " + quoted(path));
        EXPECT_EQ(result.status, 1) << path;
        EXPECT_EQ(result.out, "") << path;
        // This stops the test on a wrong count, as the comparison below is meant for a single line
        // that starts with the path as it was given.
        ASSERT_EQ(count_lines(result.err), 1U) << result.err;
        // Just the beginning is compared, as the reason a PDF could not be read follows the colon
        // and depends on the damage.
        EXPECT_TRUE(result.err.starts_with(path.string() + ": " + expected)) << result.err;
    }
}

TEST_F(VeltrineCli, AFailedFileDoesNotStopTheOthers) {
    const auto good = dir_.write("good.pdf", single_page_pdf("/MediaBox [0 0 612 792]"));
    // The missing file is named first, so the one report on standard output proves that the run
    // continued past it.
    const CliRun result = run("inspect " + quoted(dir_.path() / "nope.pdf") + " " + quoted(good));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(count_lines(result.out), 1U);
    EXPECT_EQ(count_lines(result.err), 1U);
}

TEST_F(VeltrineCli, UsageErrors) {
    // No command, a command without files and an unknown command all end with 2 and the usage
    // text.
    for (const char* arguments : {"", "inspect", "frobnicate x.pdf"}) {
        const CliRun result = run(arguments);
        EXPECT_EQ(result.status, 2) << arguments;
        EXPECT_TRUE(result.err.starts_with("usage: veltrine-cli")) << arguments;
    }
}

// A page with trim and 3 mm bleed, a black fill and nothing else wrong for
// any built-in profile but the PDF/X claim it lacks (a warning).
std::string press_ready_pdf() {
    // The trim box is 595.28 × 841.89 points, an A4 page, and the bleed reaches 8.5 points beyond
    // it on each side: 8.5 / 72 × 25.4 is 3.0 mm.
    return single_page_pdf("/MediaBox [0 0 612 858] /TrimBox [8.5 8.5 603.78 850.39] "
                           "/BleedBox [0 0 612.28 858.89]",
                           "0 0 0 1 k 100 100 200 200 re f");
}

// The statuses rank: 0 when no file has an error, 1 when one does, 3 when one cannot be read, even
// if another fails as well. A command line or profile that cannot be used gives 2.
TEST_F(VeltrineCli, CheckExitStatusesTellPassFailUnreadableAndUsage) {
    const auto ready = dir_.write("ready.pdf", press_ready_pdf());
    const auto no_trim =
        dir_.write("no trim.pdf", single_page_pdf("/MediaBox [0 0 612 792]", "0 g"));
    const auto broken = dir_.write("broken.pdf", "not a PDF");
    // The profile is valid JSON with a rule name that is not known. The message has to give the
    // place too, as the path "rules.imagez".
    const auto bad_profile = dir_.write("bad.json", R"({"name": "bad", "rules": {"imagez": {}}})");
    struct Case {
        std::string arguments;
        int status;
        std::string err;
    };
    // After "--" the word --strict is a file name, so that row ends with 3 for a missing file,
    // whereas the same word before it is an unknown option and gives 2.
    const std::vector<Case> cases = {
        {"check " + quoted(ready), 0, ""},
        {"check " + quoted(ready) + " " + quoted(no_trim), 1, ""},
        {"check " + quoted(no_trim) + " " + quoted(broken), 3, broken.string() + ": "},
        {"check", 2, "veltrine-cli check: Name at least one PDF file or folder to check.\n"},
        {"check " + quoted(ready) + " --format", 2,
         "veltrine-cli check: The option --format needs a value.\n"},
        {"check --strict " + quoted(ready), 2,
         "veltrine-cli check: The option --strict is not known.\n"},
        {"check -- --strict", 3, "--strict: "},
        {"check --format xml " + quoted(ready), 2,
         "veltrine-cli check: The format \"xml\" is not one of text, json or junit.\n"},
        {"check --profile offset " + quoted(ready), 2,
         "veltrine-cli check: There is no built-in profile \"offset\"; the built-in ones are "
         "sheetfed-offset, digital-press, wide-format, pdfx-1a, pdfx-4, or name a profile "
         "file.\n"},
        {"check --profile " + quoted(bad_profile) + " " + quoted(ready), 2,
         "veltrine-cli check: The profile \"" + bad_profile.string() +
             "\" has an unknown rule \"imagez\" at \"rules.imagez\".\n"},
    };
    for (const auto& check : cases) {
        const CliRun result = run(check.arguments);
        EXPECT_EQ(result.status, check.status) << check.arguments << "\n" << result.err;
        // Comparing the beginning lets a row leave out the reason that follows a file's path.
        EXPECT_TRUE(result.err.starts_with(check.err)) << check.arguments << "\n" << result.err;
    }
}

TEST_F(VeltrineCli, CheckWritesOneJsonLinePerFileOfAFolderInNameOrder) {
    const auto folder = dir_.path() / "job";
    // The inner folder has to exist first, because an ofstream does not create folders.
    std::filesystem::create_directories(folder / "inner");
    std::ofstream(folder / "b.pdf", std::ios::binary) << press_ready_pdf();
    std::ofstream(folder / "inner" / "a.PDF", std::ios::binary) << press_ready_pdf();
    std::ofstream(folder / "notes.txt") << "not a PDF";
    const CliRun result = run("check --format json --profile wide-format " + quoted(folder));
    EXPECT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(count_lines(result.out), 2U) << result.out;
    // The reports carry the resolved path. Where the temporary folder is reached through a
    // symbolic link, the path as given would not match.
    const auto canonical = std::filesystem::canonical(folder).string();
    // b.pdf comes first although the other file is called a.PDF: the names are compared level by
    // level, and "b.pdf" sorts before "inner".
    EXPECT_TRUE(result.out.starts_with(R"({"file":")" + canonical +
                                       R"(/b.pdf","profile":"wide-format","verdict":)"))
        << result.out;
    EXPECT_NE(result.out.find(R"({"file":")" + canonical + R"(/inner/a.PDF")"), std::string::npos)
        << result.out;
}

TEST_F(VeltrineCli, CheckJunitOverTheCorpusParsesAsXml) {
    const CliRun result = run("check --format junit '" VELTRINE_TEST_PDFS_DIR "'");
    // The verdicts on the corpus may change as files are added, so any finished check will do; a
    // usage error (2) or a crash (-1) will not.
    EXPECT_TRUE(result.status == 0 || result.status == 1 || result.status == 3) << result.status;
    const int suites = veltrine::testing::xml_element_count(result.out, "testsuite");
    // The count is -1 when the output is not one well-formed document. Checking that on its own
    // shows the start of the output, which a bare count would not.
    EXPECT_NE(suites, -1) << result.out.substr(0, 2000);
    EXPECT_GT(suites, 50);
}

TEST_F(VeltrineCli, CheckTextNamesEachFileWithItsVerdictAndNoColourOnAPipe) {
    const auto no_trim = dir_.write("plain.pdf", single_page_pdf("/MediaBox [0 0 612 792]", "0 g"));
    const CliRun result = run("check " + quoted(no_trim));
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.out.starts_with(no_trim.string() + ": error\n")) << result.out;
    EXPECT_NE(result.out.find("no-trim-box]"), std::string::npos);
    // '\033' is the escape character that begins every terminal colour code, so finding none rules
    // out all colours at once.
    EXPECT_EQ(result.out.find('\033'), std::string::npos) << "no colour codes on a pipe";
}

} // namespace
