// veltrine-cli: the inspection engine from a terminal. `veltrine-cli --help`
// (usage_text.hpp) and the manual page veltrine-cli.1 describe every command,
// option and exit status. The command line is the user's grant: whatever
// path is named is read.
#include "check_command.hpp"
#include "exit_status.hpp"
#include "inspect_command.hpp"
#include "separations_command.hpp"
#include "usage_text.hpp"

#include <veltrine/inspector/rename_spot.hpp>
#include <veltrine/inspector/report_json.hpp>
#include <veltrine/preflight/profile.hpp>

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace {

// Needs exactly four arguments, which main checks before the call. The last one on the command
// line goes second in the library call: A B C D is passed as A, D, B, C.
int rename_spot(std::span<char*> arguments) {
    const auto copy = veltrine::inspector::rename_spot_in_file(arguments[0], arguments[3],
                                                               arguments[1], arguments[2]);
    if (!copy) {
        std::fprintf(stderr, "%s: %s\n", arguments[0], copy.error().c_str());
        return veltrine::cli::rename_failed;
    }
    std::string line = veltrine::inspector::report_to_json(copy->report);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
    // A report that cannot be written counts as failed, even though the rename itself succeeded.
    return std::fflush(stdout) == 0 ? veltrine::cli::rename_done : veltrine::cli::rename_failed;
}

void print_help() {
    std::fputs(veltrine::cli::usage_lines.data(), stdout);
    std::fputs(veltrine::cli::help_body.data(), stdout);
    std::fputs("  Built-in profiles:", stdout);
    // Each entry starts with its own line break, so the list needs one more after the loop. Names
    // are padded to 16 columns to line up the titles, and a profile that does not load is listed
    // without one.
    for (const auto name : veltrine::preflight::builtin_profile_names()) {
        const auto profile = veltrine::preflight::builtin_profile(name);
        std::printf("\n    %-16s %s", std::string(name).c_str(),
                    profile ? profile->title.c_str() : "");
    }
    std::fputs("\n", stdout);
}

} // namespace

int main(int argc, char** argv) {
    const std::span<char*> arguments(argv, static_cast<std::size_t>(argc));
    // With no command this is empty and matches nothing below, so a match means that at least two
    // arguments exist and subspan(2) is in range.
    const std::string_view command = arguments.size() >= 2 ? arguments[1] : "";
    // Help counts only when it stands alone; "help check" falls through to the usage lines and
    // usage_error.
    if (arguments.size() == 2 && (command == "help" || command == "--help" || command == "-h")) {
        print_help();
        return 0;
    }
    if (command == "check") {
        return veltrine::cli::run_check(arguments.subspan(2));
    }
    if (command == "inspect") {
        return veltrine::cli::run_inspect(arguments.subspan(2));
    }
    if (command == "separations") {
        return veltrine::cli::run_separations(arguments.subspan(2));
    }
    // Six are the program, the command and the four arguments rename_spot indexes. With another
    // count the usage lines are printed.
    if (arguments.size() == 6 && command == "rename-spot") {
        return rename_spot(arguments.subspan(2));
    }
    std::fputs(veltrine::cli::usage_lines.data(), stderr);
    return veltrine::cli::usage_error;
}
