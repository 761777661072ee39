#include "process/child_process.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace veltrine::separations {
namespace {

struct ChildRun {
    std::string output;
    ChildOutcome outcome;
};

ChildRun run_shell(const std::string& script, std::span<const int> inherited,
                   const ChildLimits& limits = {}) {
    ChildRun run;
    auto outcome = run_child("/bin/sh", {"sh", "-c", script}, inherited, limits,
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
    const ChildRun run = run_shell(
        // The shell's own descriptors, its group beside its process number,
        // its signals, what it reads on 3 and on its standard input.
        "ls /proc/$$/fd | sort -n | tr '\\n' ' '; echo; "
        "echo group $(cut -d' ' -f5 /proc/$$/stat) process $$; "
        "grep -E '^Sig(Blk|Ign)' /proc/$$/status; "
        "echo read $(cat /dev/fd/3); echo input $(cat | wc -c)",
        inherited);
    ::close(stray);
    std::fclose(handed);
    ::signal(SIGUSR1, SIG_DFL);
    ::pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);

    EXPECT_EQ(run.outcome.end, ChildOutcome::End::exited);
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')), "0 1 2 3 ");
    const std::string group = line_starting(run.output, "group ");
    const std::string process = group.substr(group.find(" process ") + 9);
    EXPECT_EQ(group, "group " + process + " process " + process);
    EXPECT_EQ(line_starting(run.output, "SigBlk:"), "SigBlk:\t0000000000000000");
    // Of the signals a program handles, none is ignored. The C library
    // keeps two real-time signals of its own ignored while it starts a
    // program; they are not the program's to use.
    const std::string ignored = line_starting(run.output, "SigIgn:");
    ASSERT_EQ(ignored.size(), 7U + 1 + 16) << ignored;
    EXPECT_EQ(std::stoull(ignored.substr(8), nullptr, 16) & 0x7fff'ffffULL, 0U) << ignored;
    EXPECT_EQ(line_starting(run.output, "read "), "read handed over");
    EXPECT_EQ(line_starting(run.output, "input "), "input 0");
}

TEST(ChildProcess, TheLimitsHoldForTheProgram) {
    const ChildLimits limits{
        .address_space_bytes = rlim_t{2} << 30,
        .cpu_seconds = 7,
        .file_size_bytes = 4096,
    };
    const ChildRun run = run_shell("cat /proc/$$/limits", {}, limits);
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
