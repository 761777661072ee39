// veltrine-cli over many files at once: any -j gives the output of one job,
// in the order named, an unreadable file's error in its place; memory stays
// bounded however many files wait for their turn; a bad -j is a usage
// error; progress shows only on a terminal (the other tests see none on
// their pipes).
#include "cli_process.hpp"
#include "pdf_builder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Most tests here start the program through run_cli and look at what it left behind. The two that
// must watch it while it runs start it themselves, and posix_spawn takes the child's environment
// as an argument, so this file declares the variable that holds it.
extern char** environ;

namespace {

using veltrine::testing::CliRun;
using veltrine::testing::count_lines;
using veltrine::testing::PdfBuilder;
using veltrine::testing::run_cli;
using veltrine::testing::TempDir;
using veltrine::testing::xml_element_count;
using Words = std::vector<std::string>;

// A document of `pages` pages sharing one content stream: its cost and the
// size of its report grow with the pages.
std::string pages_pdf(int pages) {
    // The pages name the tree as their parent and the tree lists the pages, so the numbers of the
    // catalog and the tree are reserved first and their bodies set once every page has its own
    // number.
    PdfBuilder pdf;
    const int catalog = pdf.reserve();
    const int tree = pdf.reserve();
    const int content = pdf.add_stream("", "0 0 0 1 k 10 10 100 100 re f");
    std::string kids;
    for (int page = 0; page < pages; ++page) {
        const int number = pdf.add("<< /Type /Page /Parent " + std::to_string(tree) +
                                   " 0 R /MediaBox [0 0 612 792] /Contents " +
                                   std::to_string(content) + " 0 R >>");
        kids += std::to_string(number) + " 0 R ";
    }
    pdf.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(tree) + " 0 R >>");
    pdf.set(tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    return pdf.build(catalog);
}

// `first` is a copy, so a test can extend one command again and again: joined(joined({"inspect"},
// {"-j", "1"}), files) gives inspect -j 1 and then the files, and leaves the command as it was.
Words joined(Words first, const Words& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class CliJobs : public ::testing::Test {
protected:
    CliRun run(const Words& arguments, bool merged = false) {
        return run_cli(arguments, scratch_.path(), merged);
    }

    // Inputs and captured output live in separate folders, so the output files of a run cannot
    // turn up among the files a test hands to the program.
    TempDir inputs_;
    TempDir scratch_;
};

// Each name occurs in the text after the one before it.
::testing::AssertionResult in_order(const std::string& text, const Words& names) {
    std::size_t at = 0;
    for (const auto& name : names) {
        const auto found = text.find(name, at);
        if (found == std::string::npos) {
            return ::testing::AssertionFailure() << name << " is missing or out of order in\n"
                                                 << text.substr(0, 3000);
        }
        // The search goes on after the whole name, so a name listed twice must occur twice. For
        // the names a, b the text "b a" fails: a is found at 2, and nothing is left from 3 on in
        // which to find b.
        at = found + name.size();
    }
    return ::testing::AssertionSuccess();
}

// The run with -j 1 is the reference, and the runs with 2, 4 and 16 jobs must match it byte for
// byte. With seven files, 16 also covers more jobs than there is work.
TEST_F(CliJobs, AnyNumberOfJobsGivesTheOutputOfOneInTheOrderNamed) {
    // The costly file first, so that the ones after it finish before it.
    const Words names = {"big.pdf",     "small-1.pdf", "gone.pdf",   "mid.pdf",
                         "small-2.pdf", "junk.pdf",    "small-3.pdf"};
    // These go with `names` by index. The text for gone.pdf just keeps the two lists in step, as
    // the loop below does not write that file.
    const std::vector<std::string> contents = {
        pages_pdf(400), pages_pdf(1), "", pages_pdf(60), pages_pdf(1), "not a PDF", pages_pdf(1)};
    Words files;
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (names[index] != "gone.pdf") {
            inputs_.write(names[index], contents[index]);
        }
        // The path of gone.pdf is passed on although nothing was written there, which is how the
        // run gets its missing file.
        files.push_back((inputs_.path() / names[index]).string());
    }
    struct Case {
        Words command;
        int status;
    };
    // Two of the seven files cannot be read, so `inspect` ends with 1 and `check` with 3, whatever
    // the format.
    const std::vector<Case> cases = {
        {{"inspect"}, 1},
        // Without rendering: the order is the point here, not the total ink
        // of 460 pages.
        {{"check", "--no-render", "--format", "text"}, 3},
        {{"check", "--no-render", "--format", "json"}, 3},
        {{"check", "--no-render", "--format", "junit"}, 3},
    };
    for (const auto& [command, status] : cases) {
        // The last word tells the cases apart in a failure message: inspect, text, json or junit.
        const auto label = command.back();
        // Standard error merged into standard output shows where each error stands.
        const CliRun one = run(joined(joined(command, {"-j", "1"}), files), true);
        EXPECT_EQ(one.status, status) << label;
        EXPECT_TRUE(in_order(one.out, names)) << label;
        // Index 2 is gone.pdf. In the merged output its error has to be there in full, not just
        // its name.
        EXPECT_NE(one.out.find(files[2] + ": No such file or directory"), std::string::npos)
            << label;
        for (const char* jobs : {"2", "4", "16"}) {
            const CliRun many = run(joined(joined(command, {"-j", jobs}), files), true);
            EXPECT_EQ(many.status, status) << label << " -j " << jobs;
            EXPECT_EQ(many.out, one.out) << label << " -j " << jobs;
        }
    }
}

// One status has to stand for all files: for `check`, an unreadable file gives 3 even beside files
// that merely fail with 1, and one failing file among good ones gives 1. The deciding file stands
// in different places, so a status taken from the last file alone would not pass.
TEST_F(CliJobs, ExitStatusesHoldOverManyFiles) {
    const auto ready = inputs_
                           .write("ready.pdf", veltrine::testing::single_page_pdf(
                                                   "/MediaBox [0 0 612 858] /TrimBox [8.5 8.5 "
                                                   "603.78 850.39] /BleedBox [0 0 612.28 858.89]",
                                                   "0 0 0 1 k 100 100 200 200 re f"))
                           .string();
    // With no trim box this page is still readable: `inspect` reports it and ends with 0, while
    // `check` finds an error and ends with 1.
    const auto no_trim =
        inputs_.write("no-trim.pdf", veltrine::testing::single_page_pdf("/MediaBox [0 0 9 9]"))
            .string();
    const auto junk = inputs_.write("junk.pdf", "not a PDF").string();
    const auto gone = (inputs_.path() / "gone.pdf").string();
    struct Case {
        Words arguments;
        int status;
    };
    const std::vector<Case> cases = {
        {{"inspect", "-j", "4", ready, no_trim, ready, no_trim}, 0},
        {{"inspect", "-j", "4", ready, gone, ready, no_trim}, 1},
        {{"check", "-j", "4", "--profile", "wide-format", ready, ready, ready}, 0},
        {{"check", "-j", "4", ready, ready, no_trim, ready}, 1},
        {{"check", "-j", "4", no_trim, junk, ready, no_trim}, 3},
        {{"check", "-j", "4", "--format", "json", ready, no_trim, gone}, 3},
    };
    for (const auto& [arguments, status] : cases) {
        const CliRun result = run(arguments);
        EXPECT_EQ(result.status, status) << arguments[0] << " " << arguments.back();
    }
}

TEST_F(CliJobs, JunitOverManyFilesIsOneDocumentWithEveryFile) {
    Words files;
    for (int index = 0; index < 12; ++index) {
        // The page counts climb from 1 to 221 in steps of 20, so the files differ widely in cost
        // and four jobs do not finish them in step.
        files.push_back(
            inputs_.write("file-" + std::to_string(index) + ".pdf", pages_pdf(1 + index * 20))
                .string());
    }
    // The second insertion counts the first: junk.pdf lands between file-4 and file-5, then
    // gone.pdf at index 9 between file-7 and file-8. That makes 14 files, with both failures in
    // the middle of the document.
    files.insert(files.begin() + 5, inputs_.write("junk.pdf", "not a PDF").string());
    files.insert(files.begin() + 9, (inputs_.path() / "gone.pdf").string());
    const CliRun result =
        run(joined({"check", "--no-render", "--format", "junit", "-j", "4"}, files));
    EXPECT_EQ(result.status, 3);
    // The count is -1 unless the whole output is one well-formed document, so reports that were
    // each written as a document of their own would fail here. All 14 files need a suite, the two
    // unreadable ones included, and those two also give one line each on standard error.
    EXPECT_EQ(xml_element_count(result.out, "testsuite"), static_cast<int>(files.size()))
        << result.out.substr(0, 3000);
    EXPECT_EQ(count_lines(result.err), 2U) << result.err;
}

// The order goes by character codes: "A.PDF" comes before the folder "a" because A is 65 and a is
// 97, and "b.pdf" follows both. An order that ignored case would put a/c.pdf first.
TEST_F(CliJobs, AFolderIsInspectedInNameOrderWhateverTheJobs) {
    const auto folder = inputs_.path() / "job";
    std::filesystem::create_directories(folder / "a");
    std::filesystem::create_directories(folder / "empty");
    inputs_.write("job/b.pdf", pages_pdf(1));
    // With 200 pages this is the costliest of the three, so with three jobs b.pdf is likely to be
    // done first and has to wait for its turn.
    inputs_.write("job/a/c.pdf", pages_pdf(200));
    inputs_.write("job/A.PDF", pages_pdf(2));
    inputs_.write("job/a/notes.txt", "not a PDF");
    for (const char* jobs : {"1", "3"}) {
        const CliRun result = run({"inspect", "-j", jobs, folder.string()});
        EXPECT_EQ(result.status, 0) << result.err;
        // Three lines for the three PDF files: the extension may be in capitals, notes.txt is
        // passed over, and the empty folder adds neither a line nor a failure.
        EXPECT_EQ(count_lines(result.out), 3U);
        EXPECT_TRUE(in_order(result.out, {R"({"file_name":"A.PDF")", R"({"file_name":"c.pdf")",
                                          R"({"file_name":"b.pdf")"}))
            << jobs;
    }
}

// True when every thread of the process is asleep, as its workers are once
// they wait for the output to move on.
bool all_threads_asleep(pid_t process) {
    // Linux keeps one folder here for each thread of the process, and its `stat` file holds that
    // thread's state.
    const auto tasks = std::filesystem::path("/proc") / std::to_string(process) / "task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        const std::string stat = veltrine::testing::read_file(task.path() / "stat");
        // The line reads like "412 (name) S 1 ...", with the state two characters after the
        // closing bracket. The name may itself contain ") ", so the search runs from the end.
        const auto state_at = stat.rfind(") ");
        // S is a sleep that a signal can end, as in a wait on a lock or a full pipe. A running
        // thread (R), one waiting for the disk (D) or a text cut short all count as not asleep.
        if (state_at == std::string::npos || stat.size() < state_at + 3 ||
            stat[state_at + 2] != 'S') {
            return false;
        }
    }
    // When the folder cannot be opened the loop has no rounds, and without this check a process
    // that is gone would pass for one that sleeps.
    return !error;
}

// The process's peak resident memory so far, in KiB.
long peak_kib_of(pid_t process) {
    const std::string status =
        veltrine::testing::read_file("/proc/" + std::to_string(process) + "/status");
    const auto at = status.find("VmHWM:");
    // The line looks like "VmHWM:    5120 kB": the label is 6 characters long, and stol skips the
    // blanks and stops at the unit. A process that has ended no longer has this line, so ask while
    // it still runs.
    return at == std::string::npos ? -1 : std::stol(status.substr(at + 6));
}

TEST_F(CliJobs, MemoryStaysBoundedWhileTheOutputIsNotRead) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer holds freed memory back for a while; the bound is the "
                    "normal build's.";
#endif
    // Thousands of links to one file whose report is some 22 KB: holding
    // every report would take over 60 MB more than inspecting one file does,
    // while the output that may wait is 2 MiB a job.
    constexpr int files = 3000;
    const auto original = inputs_.write("original.pdf", pages_pdf(60));
    const auto folder = inputs_.path() / "many";
    std::filesystem::create_directories(folder);
    for (int index = 0; index < files; ++index) {
        // Links give the program 3000 separate names to work through while the disk holds the
        // contents once.
        std::filesystem::create_hard_link(original,
                                          folder / ("f" + std::to_string(index) + ".pdf"));
    }
    // The yardstick for memory uses the same four jobs, so what the program and its workers need
    // anyway drops out when the two peaks are subtracted.
    const CliRun one = run({"inspect", "-j", "4", original.string()});
    ASSERT_EQ(one.status, 0);
    const long report_kib = static_cast<long>(one.out.size() / 1024);
    // This guards the premise of the test: 22 KiB times 3000 is 66,000 KiB. If reports became much
    // smaller, holding all of them would hardly show and the bound below would prove nothing.
    ASSERT_GT(report_kib * files, 60'000);

    // Standard output is a pipe that is not read until the program has done
    // all it can: then it must be waiting with a few reports, not all.
    int pipe_ends[2];
    // With O_CLOEXEC neither end stays open in the child under its own number. The copy that
    // adddup2 makes as standard output does not inherit the flag, so that one survives the start
    // of the program.
    ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    // argv needs pointers to writable characters, which literals do not give, so each word gets a
    // string of its own that must live until the spawn has returned.
    std::string cli = VELTRINE_CLI;
    std::string command = "inspect";
    std::string jobs = "-j4";
    std::string path = folder.string();
    char* const argv[] = {cli.data(), command.data(), jobs.data(), path.data(), nullptr};
    pid_t child = 0;
    // posix_spawn returns the error number itself, so 0 is the test for success. It takes argv[0]
    // as a path and does not search PATH.
    ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    int asleep_in_a_row = 0;
    // One look may catch the threads between two pieces of work, so ten in a row are asked for,
    // about 200 ms of quiet. Any activity sets the count back to 0, and 3000 polls of 20 ms end
    // the wait after about a minute.
    for (int poll = 0; poll < 3000 && asleep_in_a_row < 10; ++poll) {
        asleep_in_a_row = all_threads_asleep(child) ? asleep_in_a_row + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // This does not stop the test, so the pipe is still drained and the child still waited for
    // below.
    EXPECT_EQ(asleep_in_a_row, 10) << "the program never settled";
    // The peak has to be taken before the first read: reading lets the workers go on, and once the
    // child has ended there is nothing left to ask.
    const long waiting_peak_kib = peak_kib_of(child);

    std::string out;
    char buffer[65536];
    // read returns 0 once no write end is open any more. That is why the parent closed its own
    // right after the spawn; with it open, this loop would wait forever.
    for (ssize_t got = 0; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe_ends[0]);
    int raw = 0;
    ::waitpid(child, &raw, 0);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    // Holding back the workers must not cost a report: every link still gets its line.
    EXPECT_EQ(count_lines(out), static_cast<std::size_t>(files));
    // With reports of 22 KiB the limit is 66,000 / 3 = 22,000 KiB. Four jobs with 2 MiB each may
    // hold 8192 KiB, which leaves room for other overhead, while keeping every report would go far
    // past it.
    EXPECT_LT(waiting_peak_kib - one.peak_kib, report_kib * files / 3)
        << "one file: " << one.peak_kib << " KiB, " << files
        << " files with the output waiting: " << waiting_peak_kib
        << " KiB, all reports: " << report_kib * files << " KiB";
}

// The values 0 and 1025 lie just outside the range and 1024 is its last good one. "-2" must be
// read as the value of -j and not as another option, and the message repeats the option in the
// spelling that was typed.
TEST_F(CliJobs, ABadNumberOfJobsIsAUsageError) {
    const auto file = inputs_.write("one.pdf", pages_pdf(1)).string();
    struct Case {
        Words options;
        std::string error; // empty when the options are good
    };
    const std::vector<Case> cases = {
        {{"-j", "0"}, "The option -j needs a whole number from 1 to 1024, not \"0\"."},
        {{"--jobs", "1025"},
         "The option --jobs needs a whole number from 1 to 1024, not \"1025\"."},
        {{"-j", "-2"}, "The option -j needs a whole number from 1 to 1024, not \"-2\"."},
        {{"-j", "two"}, "The option -j needs a whole number from 1 to 1024, not \"two\"."},
        {{"--jobs=2.5"}, "The option --jobs needs a whole number from 1 to 1024, not \"2.5\"."},
        {{"-j", ""}, "The option -j needs a whole number from 1 to 1024, not \"\"."},
        {{"--", "-j"}, ""}, // after "--", a file named "-j", which is missing
        {{"-j4"}, ""},
        {{"--jobs=3"}, ""},
        {{"--jobs", "1024"}, ""},
    };
    for (const char* command : {"inspect", "check"}) {
        for (const auto& [options, error] : cases) {
            // The options go between the command and the file, so the row with "--" becomes
            // inspect -- -j one.pdf, where both last words are file names.
            const CliRun result = run(joined(joined({command}, options), {file}));
            const auto label = std::string(command) + " " + options[0];
            if (error.empty()) {
                // Good options do not mean status 0: the file named "-j" is missing and the run
                // fails for that. What matters is that it is not a usage error.
                EXPECT_NE(result.status, 2) << label << "\n" << result.err;
                continue;
            }
            EXPECT_EQ(result.status, 2) << label;
            EXPECT_EQ(result.err, "veltrine-cli " + std::string(command) + ": " + error + "\n");
            // The options are checked before any report is printed, so one.pdf leaves no trace in
            // the output.
            EXPECT_EQ(result.out, "") << label;
        }
        // Here -j is the last word and has no value to take. It stands after the file, so options
        // are also recognised behind file names.
        const CliRun missing = run({command, file, "-j"});
        EXPECT_EQ(missing.status, 2) << command;
        EXPECT_EQ(missing.err, "veltrine-cli " + std::string(command) +
                                   ": The option -j needs a number of jobs.\n");
    }
}

TEST_F(CliJobs, ProgressIsDrawnInPlaceOnATerminalAndClearedAtTheEnd) {
    const auto original = inputs_.write("original.pdf", pages_pdf(5));
    const auto folder = inputs_.path() / "many";
    std::filesystem::create_directories(folder);
    for (int index = 0; index < 200; ++index) {
        std::filesystem::create_hard_link(original,
                                          folder / ("f" + std::to_string(index) + ".pdf"));
    }
    std::string cli = VELTRINE_CLI;
    std::string command = "inspect";
    std::string path = folder.string();
    char* const argv[] = {cli.data(), command.data(), path.data(), nullptr};
    int terminal = -1;
    // forkpty gives the child a new terminal as its standard input, output and error, and the
    // parent the other end of it in `terminal`. It returns 0 in the child and the child's id in
    // the parent.
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only standard error stays on the terminal.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    std::string shown;
    char buffer[4096];
    for (;;) {
        // Reading goes on while the child runs, so the terminal's buffer cannot fill up and stall
        // it.
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        if (got <= 0) {
            break; // the child closed the terminal (EIO on Linux)
        }
        shown.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(terminal);
    int raw = 0;
    ::waitpid(child, &raw, 0);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    // The first drawing comes before any file is done, and it already knows the total, so the
    // folder has been listed by then.
    EXPECT_TRUE(shown.starts_with("\r0/200 files, 0.0 files/s, 0 failed")) << shown;
    // Each drawing goes over the one before by returning to the start of the line; a line break
    // would leave old progress standing on the screen.
    EXPECT_EQ(shown.find('\n'), std::string::npos) << shown;
    // The last thing written blanks the line and returns to its start.
    ASSERT_TRUE(shown.ends_with("\r")) << shown;
    // The search starts before the final return to find the one that opens the last drawing. In
    // "\rab\r  \r", 7 characters long, it starts at 5 and finds 3, and the text between is the 7 -
    // 3 - 2 = 2 blanks from 4 on.
    const auto blank_from = shown.rfind('\r', shown.size() - 2);
    ASSERT_NE(blank_from, std::string::npos);
    const auto blank = shown.substr(blank_from + 1, shown.size() - blank_from - 2);
    EXPECT_EQ(blank, std::string(blank.size(), ' '));
    // An empty text would pass the comparison above, so the length counts too: the first drawing
    // has 34 characters, and fewer blanks would leave its end visible.
    EXPECT_GE(blank.size(), std::string("0/200 files, 0.0 files/s, 0 failed").size());
}

TEST_F(CliJobs, HelpAndItsManualPageDescribeEveryCommandOptionAndStatus) {
    const CliRun help = run({"help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(run({"--help"}).out, help.out);
    // The manual page's words with its escaped dashes as plain ones.
    std::string manual = veltrine::testing::read_file(VELTRINE_CLI_MANUAL);
    for (auto at = manual.find("\\-"); at != std::string::npos; at = manual.find("\\-", at)) {
        // Just the backslash goes, and the search resumes at the dash now in its place, so
        // "\-\-jobs" becomes "--jobs" in two rounds.
        manual.erase(at, 1);
    }
    // Each word is looked for in both texts, so an option described in one and forgotten in the
    // other fails here.
    for (const char* word :
         {"inspect", "check", "rename-spot", "--profile", "--format", "--jobs", "1024", "2 MiB",
          "NO_COLOR", "sheetfed-offset", "digital-press", "wide-format", "separations", "--dpi",
          "--pages", "--plates", "ghostscript", "coverage_percent", "over_limit_regions"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
        EXPECT_NE(manual.find(word), std::string::npos) << word;
    }
    EXPECT_NE(manual.find(".SH EXIT STATUS"), std::string::npos);
    // groff may not be installed; the shell then ends with another status and the page is not
    // rendered.
    if (std::system("command -v groff >/dev/null 2>&1") == 0) {
        const std::string render = std::string("groff -man -ww -z '") + VELTRINE_CLI_MANUAL +
                                   "' 2>'" + (scratch_.path() / "groff").string() + "'";
        EXPECT_EQ(std::system(render.c_str()), 0);
        // groff can warn about a page and still end with 0, so its captured messages must be empty
        // as well. The option -z drops the rendered page and -ww turns on all warnings.
        EXPECT_EQ(veltrine::testing::read_file(scratch_.path() / "groff"), "");
    }
}

} // namespace
