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
    // Only asked when the updater is configured; each answers `respond`
    // once, from a worker. The release found by the last check is the one
    // installed.
    virtual void check_for_update(commands::Responder respond) = 0;
    virtual void install_update(commands::Responder respond) = 0;
};

// The event that carries the progress of an update's download to the page:
// {"event": "Started", "data": {"contentLength": N}}, {"event": "Progress",
// "data": {"chunkLength": N}} or {"event": "Finished"}.
inline constexpr std::string_view update_progress_event = "shell:update-progress";

inline constexpr std::string_view facility_prefix = "shell:";

// Answers a facility through `respond`; false, without answering, when
// `name` is none this shell offers (the caller then answers with the
// bridge's unknown-command error).
bool answer_facility(FacilityHost& host, std::string_view name, std::string_view arguments,
                     commands::Responder& respond);

} // namespace veltrine::shell
