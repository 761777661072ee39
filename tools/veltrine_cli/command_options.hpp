// The command line that `inspect` and `check` share: -j N, "--" and the PDF
// files or folders, plus the options of a command's own that take a value.
#pragma once

#include "jobs_option.hpp"

#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltrine::cli {

// An option of one command that takes a value, as "--name VALUE".
struct ValueOption {
    std::string_view name;
    // Takes the value: nothing when it is fine, else the sentence that says
    // what is wrong with it.
    std::function<std::optional<std::string>(const std::string& value)> take;
};

struct FileOptions {
    unsigned jobs = default_jobs();
    std::vector<std::string> paths; // in the order named; may be empty
};

// Reads the arguments after the command's name. After "--" every argument
// is a path; before it an unknown "--option" is an error.
std::expected<FileOptions, std::string> read_file_options(std::span<char*> arguments,
                                                          std::span<const ValueOption> own_options);

} // namespace veltrine::cli
