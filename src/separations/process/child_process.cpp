#include "process/child_process.hpp"

#include <veltrine/support/file_descriptor.hpp>
#include <veltrine/support/system_error_text.hpp>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace veltrine::separations {

namespace {

// Enough of a failing program's standard error to name the reason; a program
// that writes more is still drained, the rest is dropped.
constexpr std::size_t kept_error_bytes = std::size_t{16} * 1024;

struct Pipe {
    FileDescriptor read;
    FileDescriptor write;
};

std::expected<Pipe, int> make_pipe() {
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
        return std::unexpected(errno);
    }
    return Pipe{FileDescriptor(ends[0]), FileDescriptor(ends[1])};
}

// A copy of `descriptor` numbered `at_least` or above, closed on exec, so
// that the child's renumbering never overwrites a source it still needs.
std::expected<FileDescriptor, int> duplicate_above(int descriptor, int at_least) {
    const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, at_least);
    if (copy < 0) {
        return std::unexpected(errno);
    }
    return FileDescriptor(copy);
}

void set_limit(int resource, rlim_t value) {
    if (value == RLIM_INFINITY) {
        return;
    }
    const struct rlimit limit { value, value };
    ::setrlimit(static_cast<decltype(RLIMIT_AS)>(resource), &limit);
}

// What the child needs to become the program, and why it could not.
struct ProgramStart {
    const char* program = nullptr;
    char* const* argv = nullptr;
    int null_input = -1;
    int output = -1;
    int error_output = -1;
    std::span<const int> sources;
    const ChildLimits* limits = nullptr;
    int failure = 0; // written by the child, read once it has gone
};

// The child, on a stack of its own in this process's memory until it execs:
// system calls only, nothing that allocates or takes a lock. Its own group,
// its limits, standard input, output and error, `sources` as 3, 4, … and
// nothing else, every signal handled by default and none blocked.
__attribute__((no_sanitize("address", "undefined"))) int become_program(void* argument) {
    auto& start = *static_cast<ProgramStart*>(argument);
    ::setpgid(0, 0);
    set_limit(RLIMIT_AS, start.limits->address_space_bytes);
    set_limit(RLIMIT_CPU, start.limits->cpu_seconds);
    set_limit(RLIMIT_FSIZE, start.limits->file_size_bytes);
    set_limit(RLIMIT_CORE, 0);
    bool placed = ::dup2(start.null_input, 0) == 0 && ::dup2(start.output, 1) == 1 &&
                  ::dup2(start.error_output, 2) == 2;
    for (std::size_t index = 0; placed && index < start.sources.size(); ++index) {
        const int target = 3 + static_cast<int>(index);
        placed = ::dup2(start.sources[index], target) == target;
    }
    if (placed) {
        // Whatever else this process holds stays behind.
        ::syscall(SYS_close_range, 3U + static_cast<unsigned>(start.sources.size()), ~0U,
                  CLOSE_RANGE_CLOEXEC);
        // The parent's handlers would run on the parent's memory, and what
        // it ignores is not the program's to ignore: every signal is handled
        // by default before any is let through.
        for (int number = 1; number < NSIG; ++number) {
            struct sigaction action {};
            if (::sigaction(number, nullptr, &action) == 0 && action.sa_handler != SIG_DFL) {
                action = {};
                action.sa_handler = SIG_DFL;
                ::sigaction(number, &action, nullptr);
            }
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(start.program, start.argv, environ);
    }
    start.failure = errno;
    ::_exit(127);
}

// Starts the program the way posix_spawn does, sharing this process's memory
// until it execs, so that no copy of a large process is made only to be
// thrown away; unlike posix_spawn, the limits hold from the program's first
// instruction. The errno when it could not start.
std::expected<pid_t, int> start_program(ProgramStart& start) {
    constexpr std::size_t stack_size = std::size_t{64} * 1024;
    std::vector<std::uint8_t> stack(stack_size);
    // Signals wait until the child has let go of this process's handlers.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    // The stack grows down from its end, kept to 16 bytes as calls expect.
    std::uint8_t* end = stack.data() + stack.size();
    std::uint8_t* top = end - (reinterpret_cast<std::uintptr_t>(end) & 15U);
    const pid_t child = ::clone(become_program, top, CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
    const int clone_error = errno;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (child < 0) {
        return std::unexpected(clone_error);
    }
    if (start.failure != 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
        return std::unexpected(start.failure);
    }
    return child;
}

int open_pidfd(pid_t child) {
    return static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
}

void kill_group(pid_t group) {
    ::kill(-group, SIGKILL);
}

// Drains both pipes until they close and the child has ended, or until the
// deadline or the reader stops it. Returns how it ended, before the child is
// reaped.
ChildOutcome::End watch(pid_t child, int pidfd, FileDescriptor output, FileDescriptor errors,
                        const ChildLimits& limits, const OutputReader& read_output,
                        std::string& error_text) {
    using clock = std::chrono::steady_clock;
    const auto started = clock::now();
    const auto wall_deadline =
        limits.wall_time.count() > 0 ? started + limits.wall_time : clock::time_point::max();
    auto quiet_deadline =
        limits.quiet_time.count() > 0 ? started + limits.quiet_time : clock::time_point::max();
    std::array<char, std::size_t{64} * 1024> buffer{};
    bool exited = false;
    while (output.valid() || errors.valid() || !exited) {
        std::array<pollfd, 3> watched{};
        nfds_t count = 0;
        const auto add = [&](int descriptor) {
            if (descriptor >= 0) {
                watched[count++] = pollfd{descriptor, POLLIN, 0};
            }
        };
        add(output.get());
        add(errors.get());
        add(exited ? -1 : pidfd);
        int timeout = -1;
        const auto deadline = std::min(wall_deadline, quiet_deadline);
        if (deadline != clock::time_point::max()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
            if (left.count() <= 0) {
                kill_group(child);
                return ChildOutcome::End::timed_out;
            }
            timeout = static_cast<int>(std::min<long long>(left.count(), 60'000LL));
        }
        if (pidfd < 0 && !exited) {
            // Without a process descriptor the end is seen when the pipes close.
            timeout = timeout < 0 ? 100 : std::min(timeout, 100);
        }
        const int ready = ::poll(watched.data(), count, timeout);
        if (ready < 0 && errno != EINTR) {
            kill_group(child);
            return ChildOutcome::End::signalled;
        }
        if (pidfd < 0 && !exited) {
            siginfo_t info{};
            exited = ::waitid(P_PID, static_cast<id_t>(child), &info,
                              WEXITED | WNOHANG | WNOWAIT) == 0 &&
                     info.si_pid == child;
        }
        for (nfds_t index = 0; index < count; ++index) {
            if (watched[index].revents == 0) {
                continue;
            }
            const int descriptor = watched[index].fd;
            if (descriptor == pidfd) {
                exited = true;
                continue;
            }
            const ssize_t got = ::read(descriptor, buffer.data(), buffer.size());
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            if (got <= 0) {
                (descriptor == output.get() ? output : errors) = FileDescriptor();
                continue;
            }
            const auto piece = std::span<const char>(buffer.data(), static_cast<std::size_t>(got));
            if (descriptor == output.get()) {
                if (!read_output(piece)) {
                    kill_group(child);
                    return ChildOutcome::End::stopped_by_reader;
                }
                if (limits.quiet_time.count() > 0) {
                    quiet_deadline = clock::now() + limits.quiet_time;
                }
            } else if (error_text.size() < kept_error_bytes) {
                error_text.append(piece.data(),
                                  std::min(piece.size(), kept_error_bytes - error_text.size()));
            }
        }
    }
    return ChildOutcome::End::exited;
}

} // namespace

std::expected<ChildOutcome, std::string> run_child(const std::string& program,
                                                   const std::vector<std::string>& arguments,
                                                   std::span<const int> inherited,
                                                   const ChildLimits& limits,
                                                   const OutputReader& read_output) {
    const auto failed = [](int error) {
        return std::unexpected("The renderer could not be started: " + system_error_text(error) +
                               ".");
    };
    FileDescriptor null_input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!null_input.valid()) {
        return failed(errno);
    }
    auto output = make_pipe();
    auto errors = make_pipe();
    if (!output || !errors) {
        return failed(!output ? output.error() : errors.error());
    }
    const int first_free = 3 + static_cast<int>(inherited.size());
    std::vector<FileDescriptor> sources;
    std::vector<int> source_numbers;
    for (const int descriptor : inherited) {
        auto copy = duplicate_above(descriptor, first_free);
        if (!copy) {
            return failed(copy.error());
        }
        source_numbers.push_back(copy->get());
        sources.push_back(std::move(*copy));
    }
    std::vector<char*> argv;
    std::vector<std::string> owned = arguments;
    argv.reserve(owned.size() + 1);
    for (auto& argument : owned) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    ProgramStart start{.program = program.c_str(),
                       .argv = argv.data(),
                       .null_input = null_input.get(),
                       .output = output->write.get(),
                       .error_output = errors->write.get(),
                       .sources = source_numbers,
                       .limits = &limits};
    const auto started = start_program(start);
    if (!started) {
        return failed(started.error());
    }
    const pid_t child = *started;
    // Both sides set the group, so a kill aimed at it never misses.
    ::setpgid(child, child);
    output->write = FileDescriptor();
    errors->write = FileDescriptor();
    sources.clear();

    const FileDescriptor pidfd(open_pidfd(child));
    ChildOutcome outcome;
    outcome.end = watch(child, pidfd.get(), std::move(output->read), std::move(errors->read),
                        limits, read_output, outcome.standard_error);
    // Anything the program left running in its group goes with it.
    kill_group(child);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (outcome.end == ChildOutcome::End::exited) {
        if (WIFSIGNALED(status)) {
            outcome.end = ChildOutcome::End::signalled;
            outcome.signal_number = WTERMSIG(status);
        } else {
            outcome.exit_code = WEXITSTATUS(status);
        }
    }
    return outcome;
}

} // namespace veltrine::separations
