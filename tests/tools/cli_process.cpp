/*
 * Runs the program named by VELTRINE_CLI as a child process and collects its exit status, output
 * and peak memory. The output goes to files in the scratch folder, which are read back once the
 * child has ended. Two helpers count lines and XML elements in such text.
 */
#include "cli_process.hpp"

#include "pdf_builder.hpp"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace veltrine::testing {

CliRun run_cli(const std::vector<std::string>& arguments, const std::filesystem::path& scratch,
               bool merged) {
    // Files cannot fill up like a pipe, so the child never blocks while the parent only waits.
    const auto out = scratch / "stdout";
    const auto err = scratch / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (merged) {
        // Actions run in the order added, so standard output must already be the file here. Both
        // streams then share one file position.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    std::vector<std::string> words{VELTRINE_CLI};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) {
        // argv points into words, which must not change until the spawn.
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    CliRun result;
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return result;
    }
    int raw = 0;
    rusage usage{};
    // Waits again when a signal interrupts; wait4 also gives this child's own resource usage.
    while (::wait4(child, &raw, 0, &usage) < 0 && errno == EINTR) {
    }
    // -1 stands for a child ended by a signal.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = read_file(out);
    result.err = merged ? std::string() : read_file(err);
    result.peak_kib = usage.ru_maxrss;
    return result;
}

std::size_t count_lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

int xml_element_count(const std::string& text, const std::string& name) {
    struct Counting {
        const std::string& name;
        int count = 0;
    } counting{name};
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &counting);
    XML_SetStartElementHandler(parser, [](void* data, const XML_Char* element, const XML_Char**) {
        auto& state = *static_cast<Counting*>(data);
        if (state.name == element) {
            ++state.count;
        }
    });
    // The final 1 marks the text as complete, so a truncated document fails and gives -1.
    const bool parsed =
        XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return parsed ? counting.count : -1;
}

} // namespace veltrine::testing
