#include "process/child_process.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace veltrine::separations {
namespace {

struct ChildRun {
    std::string output;
    ChildOutcome outcome;
};

// Runs a program directly, as the engine runs Ghostscript: what it reports
// of itself is what it was given.
ChildRun run_program(const std::vector<std::string>& arguments, std::span<const int> inherited,
                     const ChildLimits& limits = {}) {
    ChildRun run;
    auto outcome = run_child(arguments.front(), arguments, inherited, limits,
                             [&](std::span<const char> bytes) {
                                 run.output.append(bytes.data(), bytes.size());
                                 return true;
                             });
    EXPECT_TRUE(outcome.has_value()) << outcome.error();
    if (outcome) {
        run.outcome = *outcome;
    }
    return run;
}

// A line of /proc/self/status or /proc/self/limits, as the child sees it.
std::string line_starting(const std::string& text, const std::string& start) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, start.size(), start) == 0) {
            return text.substr(at, end - at);
        }
        at = end + 1;
    }
    return "(no " + start + ")";
}

TEST(ChildProcess, TheProgramGetsOnlyWhatItIsHandedAndItsOwnGroup) {
    // This process holds a descriptor without close-on-exec, ignores one
    // signal and blocks another: none of it may reach the program.
    const int stray = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 0);
    ::signal(SIGUSR1, SIG_IGN);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    ::pthread_sigmask(SIG_BLOCK, &blocked, nullptr);

    std::FILE* handed = std::tmpfile();
    ASSERT_NE(handed, nullptr);
    std::fputs("handed over", handed);
    std::fflush(handed);
    const std::vector<int> inherited = {::fileno(handed)};
    // Its descriptors (the one ls reads the folder through aside), its
    // process and group, its signals, what it reads on 3 and on its input.
    const ChildRun descriptors = run_program({"/bin/ls", "-l", "/proc/self/fd"}, inherited);
    const ChildRun stat = run_program({"/bin/cat", "/proc/self/stat"}, inherited);
    const ChildRun status = run_program({"/bin/cat", "/proc/self/status"}, inherited);
    const ChildRun handed_over = run_program({"/bin/cat", "/dev/fd/3"}, inherited);
    const ChildRun input = run_program({"/usr/bin/wc", "-c"}, inherited);
    ::close(stray);
    std::fclose(handed);
    ::signal(SIGUSR1, SIG_DFL);
    ::pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);

    std::string numbers;
    for (std::size_t at = 0; at < descriptors.output.size();) {
        const std::size_t end = descriptors.output.find('\n', at);
        const std::string line = descriptors.output.substr(at, end - at);
        at = end == std::string::npos ? end : end + 1;
        const std::size_t arrow = line.find(" -> ");
        if (arrow != std::string::npos && line.find("/proc/", arrow) == std::string::npos) {
            const std::size_t number = line.rfind(' ', arrow - 1) + 1;
            numbers += line.substr(number, arrow - number) + " ";
        }
    }
    EXPECT_EQ(numbers, "0 1 2 3 ") << descriptors.output;
    // /proc/self/stat: "pid (name) state parent group ...": the group is
    // the process's own.
    const std::string process = stat.output.substr(0, stat.output.find(' '));
    std::istringstream after_name(stat.output.substr(stat.output.rfind(')') + 1));
    std::string state;
    std::string parent;
    std::string group;
    after_name >> state >> parent >> group;
    EXPECT_EQ(group, process) << stat.output;
    EXPECT_EQ(line_starting(status.output, "SigBlk:"), "SigBlk:\t0000000000000000");
    // No standard signal is ignored. The real-time signals the C library
    // keeps for itself cannot be changed from here, and whatever started the
    // tests may have left them ignored.
    const std::string ignored = line_starting(status.output, "SigIgn:");
    ASSERT_EQ(ignored.size(), 7U + 1 + 16) << ignored;
    EXPECT_EQ(std::stoull(ignored.substr(8), nullptr, 16) & 0x7fff'ffffULL, 0U) << ignored;
    EXPECT_EQ(handed_over.output, "handed over");
    EXPECT_EQ(input.output, "0\n");
}

TEST(ChildProcess, TheLimitsHoldForTheProgram) {
    const ChildLimits limits{
        .address_space_bytes = rlim_t{2} << 30,
        .cpu_seconds = 7,
        .file_size_bytes = 4096,
    };
    const ChildRun run = run_program({"/bin/cat", "/proc/self/limits"}, {}, limits);
    const auto expect_limit = [&](const std::string& name, const std::string& value) {
        const std::string line = line_starting(run.output, name);
        EXPECT_NE(line.find(" " + value + " "), std::string::npos) << line;
    };
    expect_limit("Max address space", std::to_string(rlim_t{2} << 30));
    expect_limit("Max cpu time", "7");
    expect_limit("Max file size", "4096");
    expect_limit("Max core file size", "0");
}

TEST(ChildProcess, AProgramThatCannotStartIsNamedInASentence) {
    const auto outcome =
        run_child("/nonexistent/gs", {"gs"}, {}, {}, [](std::span<const char>) { return true; });
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error(), "The renderer could not be started: No such file or directory "
                               "(os error 2).");
}

} // namespace
} // namespace veltrine::separations
