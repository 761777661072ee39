// The updater as the page uses it: a check that remembers the release it
// found, and the installation of that release with progress events.
#pragma once

#include <veltrine/app/update_feed.hpp>
#include <veltrine/commands/blocking_pool.hpp>
#include <veltrine/commands/reply.hpp>
#include <veltrine/updater/updater.hpp>

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace veltrine::shell {

class UpdateService {
public:
    using Emit = std::function<void(std::string payload_json)>;

    // The updater of the running program.
    UpdateService(const app::UpdaterSettings& settings, std::string current_version);
    // The updater of the program at `program`.
    UpdateService(const app::UpdaterSettings& settings, std::string current_version,
                  std::filesystem::path program);

    // On a worker: answers {"version", "currentVersion", "body", "date",
    // "packageManaged"} for a newer release, or null. "packageManaged" is
    // true when a package manager looks after the program: it brings the
    // update, and install() refuses. A failed check forgets the release an
    // earlier one found.
    void check(commands::BlockingPool& pool, commands::Responder respond);
    // On a worker: downloads, verifies and installs the release found by the
    // last check, sending progress through `emit`; answers null.
    void install(commands::BlockingPool& pool, Emit emit, commands::Responder respond);

    // Stops a check or download in flight (it answers with an error) and
    // every later one; for the end of the program.
    void cancel() { updater_.cancel(); }

    // The payload of a progress event, with chunks of at least `batch`
    // bytes reported together (the last one flushed before "Finished").
    static std::string progress_payload(const updater::ProgressEvent& event);

    // Where a package leaves its marker, relative to the program's folder.
    static std::filesystem::path package_marker();

private:
    updater::Updater updater_;
    std::mutex lock_;
    std::optional<updater::Release> found_;
};

} // namespace veltrine::shell
