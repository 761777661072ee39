// The release manifest served at the update endpoint.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace veltrine::updater {

// {"version": "0.2.0", "notes": "...", "pub_date": "2026-12-01T00:00:00Z",
//  "platforms": {"linux-x86_64": {"url": "https://...", "signature": "..."}}}
struct ReleaseManifest {
    std::string version; // as announced
    std::string notes;
    std::string pub_date;
    std::string url;       // the download for this platform
    std::string signature; // its minisign signature file, in Base64
};

// The platform key of this build, such as "linux-x86_64".
std::string_view current_platform();

// Reads the manifest and picks the entry of `platform`.
std::expected<ReleaseManifest, std::string> read_release_manifest(std::string_view json,
                                                                  std::string_view platform);

} // namespace veltrine::updater
