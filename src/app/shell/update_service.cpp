#include "update_service.hpp"

#include <veltrine/updater/executable_install.hpp>
#include <veltrine/updater/package_install.hpp>
#include <veltrine/updater/release_manifest.hpp>

#include <nlohmann/json.hpp>

#include <memory>

namespace veltrine::shell {
namespace {

// Progress is sent to the page in steps of this size at most once each,
// rather than once per network chunk.
constexpr std::size_t progress_step = std::size_t{256} * 1024;

std::string json_text(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

updater::UpdaterOptions options_for(const app::UpdaterSettings& settings,
                                    std::string current_version, std::filesystem::path program) {
    const bool package_managed =
        updater::installed_by_package_manager(program, UpdateService::package_marker());
    return {.endpoints = settings.endpoints,
            .public_key = settings.pubkey,
            .require_signed_version = settings.require_signed_version,
            .current_version = std::move(current_version),
            .platform = std::string(updater::current_platform()),
            .install_path = std::move(program),
            .package_managed = package_managed,
            .ca_file = settings.ca_file};
}

std::filesystem::path running_program() {
    auto executable = updater::running_executable();
    return executable ? *executable : std::filesystem::path();
}

} // namespace

UpdateService::UpdateService(const app::UpdaterSettings& settings, std::string current_version)
    : UpdateService(settings, std::move(current_version), running_program()) {}

UpdateService::UpdateService(const app::UpdaterSettings& settings, std::string current_version,
                             std::filesystem::path program)
    : updater_(options_for(settings, std::move(current_version), std::move(program))) {}

std::filesystem::path UpdateService::package_marker() {
    return VELTRINE_PACKAGE_MARKER;
}

std::string UpdateService::progress_payload(const updater::ProgressEvent& event) {
    switch (event.kind) {
    case updater::ProgressEvent::Kind::started: {
        nlohmann::json data = nlohmann::json::object();
        if (event.content_length) {
            data["contentLength"] = *event.content_length;
        }
        return json_text({{"event", "Started"}, {"data", data}});
    }
    case updater::ProgressEvent::Kind::progress:
        return json_text({{"event", "Progress"}, {"data", {{"chunkLength", event.chunk_length}}}});
    case updater::ProgressEvent::Kind::finished:
        return json_text({{"event", "Finished"}});
    }
    return "null";
}

void UpdateService::check(commands::BlockingPool& pool, commands::Responder respond) {
    auto answer = std::make_shared<commands::Responder>(std::move(respond));
    auto queued = pool.run([this, answer] {
        const commands::Responder& reply = *answer;
        auto found = updater_.check();
        const std::lock_guard guard(lock_);
        if (!found) {
            // The release an earlier check found may be gone or replaced:
            // nothing is installed until a check finds one again.
            found_.reset();
            reply(commands::Reply::error(found.error()));
            return;
        }
        found_ = *found;
        if (!found_) {
            reply(commands::Reply::json("null"));
            return;
        }
        reply(commands::Reply::json(
            json_text({{"version", found_->version},
                       {"currentVersion", found_->current_version},
                       {"body", found_->notes},
                       {"date", found_->pub_date},
                       {"packageManaged", updater_.options().package_managed}})));
    });
    if (!queued) {
        (*answer)(commands::Reply::error(queued.error()));
    }
}

void UpdateService::install(commands::BlockingPool& pool, Emit emit, commands::Responder respond) {
    std::optional<updater::Release> release;
    {
        const std::lock_guard guard(lock_);
        release = found_;
    }
    if (!release) {
        respond(commands::Reply::error("There is no update to install. Check for updates first."));
        return;
    }
    auto answer = std::make_shared<commands::Responder>(std::move(respond));
    auto queued = pool.run([this, release = std::move(*release), emit = std::move(emit), answer] {
        std::size_t unsent = 0;
        const auto progress = [&emit, &unsent](const updater::ProgressEvent& event) {
            using Kind = updater::ProgressEvent::Kind;
            if (event.kind == Kind::progress) {
                unsent += event.chunk_length;
                if (unsent < progress_step) {
                    return;
                }
                emit(progress_payload({.kind = Kind::progress,
                                       .content_length = std::nullopt,
                                       .chunk_length = std::exchange(unsent, 0)}));
                return;
            }
            if (event.kind == Kind::finished && unsent > 0) {
                emit(progress_payload({.kind = Kind::progress,
                                       .content_length = std::nullopt,
                                       .chunk_length = std::exchange(unsent, 0)}));
            }
            emit(progress_payload(event));
        };
        auto installed = updater_.download_and_install(release, progress);
        (*answer)(installed ? commands::Reply::json("null")
                            : commands::Reply::error(installed.error()));
    });
    if (!queued) {
        (*answer)(commands::Reply::error(queued.error()));
    }
}

} // namespace veltrine::shell
