/*
 * Sorts the arguments in one pass from left to right into a job count, a command's own options and
 * paths, and stops at the first error. Whatever reads a value leaves index on it, so the loop's
 * step moves past it.
 */
#include "command_options.hpp"

namespace veltrine::cli {

std::expected<FileOptions, std::string>
read_file_options(std::span<char*> arguments, std::span<const ValueOption> own_options) {
    FileOptions options;
    bool only_paths = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        if (only_paths) {
            options.paths.emplace_back(argument);
            continue;
        }
        // Only the first "--" is dropped; a later one is a path, because only_paths is tested
        // first.
        if (argument == "--") {
            only_paths = true;
            continue;
        }
        if (auto jobs = take_jobs_option(arguments, index)) {
            if (!*jobs) {
                return std::unexpected(jobs->error());
            }
            options.jobs = **jobs;
            continue;
        }
        const ValueOption* own = nullptr;
        for (const auto& option : own_options) {
            if (option.name == argument) {
                own = &option;
            }
        }
        if (own != nullptr) {
            if (index + 1 == arguments.size()) {
                return std::unexpected("The option " + std::string(argument) + " needs a value.");
            }
            // The value is taken whatever it looks like, so a "--" here is a value and does not
            // start the paths.
            if (auto wrong = own->take(arguments[++index])) {
                return std::unexpected(std::move(*wrong));
            }
            continue;
        }
        if (argument.starts_with("--")) {
            return std::unexpected("The option " + std::string(argument) + " is not known.");
        }
        // Arguments such as "-x" also end up here as paths.
        options.paths.emplace_back(argument);
    }
    return options;
}

} // namespace veltrine::cli
