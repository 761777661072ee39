// Building the configuration at startup, on a thread of its own with a
// generous stack.
#pragma once

#include <veltrine/app/app_configuration.hpp>

#include <expected>
#include <string>

namespace veltrine::app {

inline constexpr std::size_t configuration_stack_size = std::size_t{8} * 1024 * 1024;

// The configuration, or why the thread building it could not start or
// failed.
std::expected<AppConfiguration, std::string> build_configuration_on_own_thread();

// Exit status when the configuration cannot be built.
inline constexpr int configuration_failure_status = 101;

} // namespace veltrine::app
