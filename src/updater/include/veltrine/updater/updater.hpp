// The updater: finds a newer release at the configured endpoint, downloads
// it, verifies its minisign signature and puts it in place of the running
// program. Nothing downloaded is written next to the program, let alone run,
// before its signature has been verified.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltrine::updater {

struct UpdaterOptions {
    std::vector<std::string> endpoints;
    std::string public_key; // as configured: Base64 of the public key file
    bool require_signed_version = true;
    std::string current_version;
    std::string platform;               // "linux-x86_64"
    std::filesystem::path install_path; // the executable to replace
    // A package manager looks after the program (installed_by_package_manager):
    // releases are still found, but never installed.
    bool package_managed = false;
    std::string ca_file; // empty: the system's certificates
    std::size_t max_download_bytes = std::size_t{512} * 1024 * 1024;
};

struct Release {
    std::string version;         // as announced
    std::string current_version; // the installed version
    std::string notes;
    std::string pub_date;
    std::string url;
    std::string signature;
};

struct ProgressEvent {
    enum class Kind { started, progress, finished };
    Kind kind = Kind::started;
    std::optional<std::uint64_t> content_length; // started
    std::size_t chunk_length = 0;                // progress
};

using ProgressHandler = std::function<void(const ProgressEvent&)>;

class Updater {
public:
    explicit Updater(UpdaterOptions options)
        : options_(std::move(options)), stop_(std::make_shared<std::atomic<bool>>(false)) {}

    // The newest release when it is newer than the running version; nothing
    // when there is none.
    std::expected<std::optional<Release>, std::string> check() const;

    // Downloads `release` with progress, verifies it and installs it; for a
    // program that a package manager looks after, refuses before any
    // download.
    std::expected<void, std::string> download_and_install(const Release& release,
                                                          const ProgressHandler& progress) const;

    const UpdaterOptions& options() const { return options_; }

    // From any thread: the transfer in flight ends with an error, and so
    // does every later one.
    void cancel() { stop_->store(true); }

private:
    UpdaterOptions options_;
    std::shared_ptr<std::atomic<bool>> stop_;
};

} // namespace veltrine::updater
