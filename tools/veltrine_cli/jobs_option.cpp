/*
 * Recognises the four spellings of the jobs option and passes the number's text to one parser, so
 * they share the same range check and error sentence. The default comes from the system and is
 * held to the same range.
 */
#include "jobs_option.hpp"

#include <charconv>
#include <string_view>
#include <unistd.h>

namespace veltrine::cli {

namespace {

std::expected<unsigned, std::string> parse_jobs(std::string_view option, std::string_view text) {
    unsigned jobs = 0;
    const auto* const end = text.data() + text.size();
    const auto parsed = std::from_chars(text.data(), end, jobs);
    // from_chars stops at the first character that is no digit, so "8x" parses as 8 but leaves ptr
    // before end and is refused. A sign, a space or a number too large for unsigned fails too.
    if (text.empty() || parsed.ec != std::errc() || parsed.ptr != end || jobs < 1 ||
        jobs > max_jobs) {
        return std::unexpected("The option " + std::string(option) +
                               " needs a whole number from 1 to " + std::to_string(max_jobs) +
                               ", not \"" + std::string(text) + "\".");
    }
    return jobs;
}

} // namespace

unsigned default_jobs() {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf answers -1 when it cannot tell.
    if (online < 1) {
        return 1;
    }
    return online > static_cast<long>(max_jobs) ? max_jobs : static_cast<unsigned>(online);
}

std::optional<std::expected<unsigned, std::string>> take_jobs_option(std::span<char*> arguments,
                                                                     std::size_t& index) {
    const std::string_view argument = arguments[index];
    for (const std::string_view option : {std::string_view("-j"), std::string_view("--jobs")}) {
        if (argument == option) {
            if (index + 1 == arguments.size()) {
                return std::unexpected("The option " + std::string(option) +
                                       " needs a number of jobs.");
            }
            return parse_jobs(option, arguments[++index]);
        }
    }
    if (argument.starts_with("--jobs=")) {
        return parse_jobs("--jobs", argument.substr(7));
    }
    // A bare "-j" was handled in the loop, so text follows here: "-j8" gives "8", while "-job.pdf"
    // gives "ob.pdf" and an error.
    if (argument.starts_with("-j")) {
        return parse_jobs("-j", argument.substr(2));
    }
    return std::nullopt;
}

} // namespace veltrine::cli
