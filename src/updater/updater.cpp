#include <veltrine/updater/executable_install.hpp>
#include <veltrine/updater/https_client.hpp>
#include <veltrine/updater/minisign.hpp>
#include <veltrine/updater/package_install.hpp>
#include <veltrine/updater/release_manifest.hpp>
#include <veltrine/updater/semantic_version.hpp>
#include <veltrine/updater/signed_version.hpp>
#include <veltrine/updater/updater.hpp>

namespace veltrine::updater {
namespace {

std::optional<SemanticVersion> version_of(std::string_view text) {
    if (text.starts_with('v')) {
        text.remove_prefix(1);
    }
    return parse_semantic_version(text);
}

} // namespace

std::expected<std::optional<Release>, std::string> Updater::check() const {
    if (options_.endpoints.empty()) {
        return std::unexpected(std::string("This build has no update feed."));
    }
    const auto current = version_of(options_.current_version);
    if (!current) {
        return std::unexpected("The running version " + options_.current_version +
                               " is not a semantic version.");
    }
    std::string last_error;
    for (const auto& endpoint : options_.endpoints) {
        const auto answer = https_get(endpoint, {.max_bytes = std::size_t{1024} * 1024,
                                                 .ca_file = options_.ca_file,
                                                 .stop = stop_.get()});
        if (!answer) {
            last_error = answer.error();
            continue;
        }
        auto manifest = read_release_manifest(*answer, options_.platform);
        if (!manifest) {
            return std::unexpected(manifest.error());
        }
        const auto offered = version_of(manifest->version);
        if (!offered) {
            return std::unexpected("The update server announced a version that cannot be read: " +
                                   manifest->version + ".");
        }
        if (!(*offered > *current)) {
            return std::optional<Release>();
        }
        return std::optional<Release>(Release{.version = manifest->version,
                                              .current_version = options_.current_version,
                                              .notes = std::move(manifest->notes),
                                              .pub_date = std::move(manifest->pub_date),
                                              .url = std::move(manifest->url),
                                              .signature = std::move(manifest->signature)});
    }
    return std::unexpected(last_error);
}

std::expected<void, std::string>
Updater::download_and_install(const Release& release, const ProgressHandler& progress) const {
    // Everything that can be refused before the download is checked first.
    if (options_.package_managed) {
        return std::unexpected(std::string(package_manager_updates));
    }
    const auto key = read_public_key(options_.public_key);
    if (!key) {
        return std::unexpected(key.error());
    }
    const auto signature = read_signature(release.signature);
    if (!signature) {
        return std::unexpected(signature.error());
    }
    const DownloadObserver observer{
        .started =
            [&progress](std::optional<std::uint64_t> length) {
                progress({.kind = ProgressEvent::Kind::started,
                          .content_length = length,
                          .chunk_length = 0});
            },
        .received =
            [&progress](std::size_t length) {
                progress({.kind = ProgressEvent::Kind::progress,
                          .content_length = std::nullopt,
                          .chunk_length = length});
            },
    };
    const auto download = https_get(release.url,
                                    {.max_bytes = options_.max_download_bytes,
                                     .ca_file = options_.ca_file,
                                     .stop = stop_.get()},
                                    &observer);
    if (!download) {
        return std::unexpected(download.error());
    }
    progress(
        {.kind = ProgressEvent::Kind::finished, .content_length = std::nullopt, .chunk_length = 0});

    const auto trusted_comment = verify_minisign(*key, *signature, *download);
    if (!trusted_comment) {
        return std::unexpected(trusted_comment.error());
    }
    if (options_.require_signed_version) {
        if (auto signed_for = check_signed_version(*trusted_comment, release.version);
            !signed_for) {
            return std::unexpected(signed_for.error());
        }
    }
    return replace_executable(options_.install_path, *download);
}

} // namespace veltrine::updater
