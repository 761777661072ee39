// veltrine-cli: the inspection engine from a terminal.
//
//   veltrine-cli inspect FILE...
//
// prints each file's report as one line of compact JSON on standard output.
// A file that fails prints "FILE: error text" on standard error and makes the
// exit status 1; the other files are still inspected. The command line is the
// user's grant: whatever path is named is read.
//
//   veltrine-cli rename-spot SOURCE OLD NEW DESTINATION
//
// renames the spot ink OLD to NEW into a new file DESTINATION (never over an
// existing file) and prints the copy's report; an error goes to standard
// error and makes the exit status 1.
#include <veltrine/inspector/inspect_pdf_file.hpp>
#include <veltrine/inspector/rename_spot.hpp>
#include <veltrine/inspector/report_json.hpp>

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view usage = "usage: veltrine-cli inspect FILE...\n"
                                   "       veltrine-cli rename-spot SOURCE OLD NEW DESTINATION\n";

int inspect(std::span<char*> paths) {
    int status = 0;
    for (const char* path : paths) {
        const auto report = veltrine::inspector::inspect_pdf_file(path);
        if (!report) {
            std::fprintf(stderr, "%s: %s\n", path, report.error().c_str());
            status = 1;
            continue;
        }
        std::string line = veltrine::inspector::report_to_json(*report);
        line.push_back('\n');
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    if (std::fflush(stdout) != 0) {
        return 1;
    }
    return status;
}

int rename_spot(std::span<char*> arguments) {
    const auto copy = veltrine::inspector::rename_spot_in_file(arguments[0], arguments[3],
                                                               arguments[1], arguments[2]);
    if (!copy) {
        std::fprintf(stderr, "%s: %s\n", arguments[0], copy.error().c_str());
        return 1;
    }
    std::string line = veltrine::inspector::report_to_json(copy->report);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::span<char*> arguments(argv, static_cast<std::size_t>(argc));
    if (arguments.size() >= 2 && std::string_view(arguments[1]) == "inspect") {
        if (arguments.size() < 3) {
            std::fputs(usage.data(), stderr);
            return 2;
        }
        return inspect(arguments.subspan(2));
    }
    if (arguments.size() == 6 && std::string_view(arguments[1]) == "rename-spot") {
        return rename_spot(arguments.subspan(2));
    }
    std::fputs(usage.data(), stderr);
    return 2;
}
