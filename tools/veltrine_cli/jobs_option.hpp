// The -j / --jobs option that `inspect` and `check` share: how many files are
// worked on at once.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>

namespace veltrine::cli {

inline constexpr unsigned max_jobs = 1024;

// The number of processors online, at least 1: the default number of jobs.
unsigned default_jobs();

// When arguments[index] is -j N, -jN, --jobs N or --jobs=N, answers the
// number (or why it is not one from 1 to max_jobs) and moves index onto the
// last argument it used; nothing when it is another argument.
std::optional<std::expected<unsigned, std::string>> take_jobs_option(std::span<char*> arguments,
                                                                     std::size_t& index);

} // namespace veltrine::cli
