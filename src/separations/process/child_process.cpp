#include "process/child_process.hpp"

#include <veltrine/support/file_descriptor.hpp>
#include <veltrine/support/system_error_text.hpp>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Each limit as soon as the child is there: it has only just been started
// and is still loading, long before it reads a byte of input or writes any.
// Time already used counts towards the processor time all the same.
void limit_child(pid_t child, const ChildLimits& limits) {
    const auto limit = [child](decltype(RLIMIT_AS) resource, rlim_t value) {
        if (value != RLIM_INFINITY) {
            const struct rlimit bound { value, value };
            ::prlimit(child, resource, &bound, nullptr);
        }
    };
    limit(RLIMIT_AS, limits.address_space_bytes);
    limit(RLIMIT_CPU, limits.cpu_seconds);
    limit(RLIMIT_FSIZE, limits.file_size_bytes);
    limit(RLIMIT_CORE, 0);
}

// How the child is set up between its start and the program: its own
// process group, every signal handled by default and none blocked, standard
// input, output and error, then `sources` as 3, 4, … and nothing else.
class SpawnSetup {
public:
    SpawnSetup(int null_input, int output, int error_output, std::span<const int> sources) {
        ::posix_spawnattr_init(&attributes_);
        ::posix_spawn_file_actions_init(&actions_);
        sigset_t signals;
        sigfillset(&signals);
        ::posix_spawnattr_setsigdefault(&attributes_, &signals);
        sigemptyset(&signals);
        ::posix_spawnattr_setsigmask(&attributes_, &signals);
        ::posix_spawnattr_setpgroup(&attributes_, 0);
        ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                                     POSIX_SPAWN_SETSIGMASK);
        ::posix_spawn_file_actions_adddup2(&actions_, null_input, 0);
        ::posix_spawn_file_actions_adddup2(&actions_, output, 1);
        ::posix_spawn_file_actions_adddup2(&actions_, error_output, 2);
        for (std::size_t index = 0; index < sources.size(); ++index) {
            ::posix_spawn_file_actions_adddup2(&actions_, sources[index],
                                               3 + static_cast<int>(index));
        }
        // Whatever else this process holds stays behind.
        ::posix_spawn_file_actions_addclosefrom_np(&actions_, 3 + static_cast<int>(sources.size()));
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions_);
        ::posix_spawnattr_destroy(&attributes_);
    }

    // Starts the program; the errno when it could not be.
    std::expected<pid_t, int> start(const char* program, char* const* argv) const {
        pid_t child = 0;
        const int failure = ::posix_spawn(&child, program, &actions_, &attributes_, argv, environ);
        if (failure != 0) {
            return std::unexpected(failure);
        }
        return child;
    }

private:
    posix_spawnattr_t attributes_{};
    posix_spawn_file_actions_t actions_{};
};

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

    // The child shares this process's memory until the program has replaced
    // it: no copy of a large process is made only to be thrown away.
    const SpawnSetup setup(null_input.get(), output->write.get(), errors->write.get(),
                           source_numbers);
    const auto started = setup.start(program.c_str(), argv.data());
    if (!started) {
        return failed(started.error());
    }
    const pid_t child = *started;
    limit_child(child, limits);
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
