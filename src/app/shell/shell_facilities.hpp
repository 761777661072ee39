// The shell's own facilities for the page, invoked over the IPC bridge under
// names that start with "shell:". The command table never sees them.
#pragma once

#include <veltrine/commands/reply.hpp>

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace veltrine::shell {

class FacilityHost {
public:
    virtual ~FacilityHost() = default;
    virtual std::string version() const = 0;
    virtual bool updater_configured() const = 0;
    virtual bool process_control() const = 0;
    // Starts a window move from the mouse press in progress.
    virtual std::expected<void, std::string> start_window_drag() = 0;
    virtual void exit(int code) = 0;
};

inline constexpr std::string_view facility_prefix = "shell:";

// Answers a facility, or nothing when `name` is none this shell offers
// (the caller then answers with the bridge's unknown-command error).
std::optional<commands::Reply> answer_facility(FacilityHost& host, std::string_view name,
                                               std::string_view arguments);

} // namespace veltrine::shell
