// The exit statuses of veltrine-cli, as `--help` and the manual page
// document them.
#pragma once

namespace veltrine::cli {

// Every command: bad options, a bad profile, or no file named.
inline constexpr int usage_error = 2;

// `inspect`
inline constexpr int inspect_done = 0;       // every file was inspected
inline constexpr int inspect_unreadable = 1; // some file could not be read or inspected

// `check`; an unreadable file wins over error findings.
inline constexpr int check_passed = 0;     // no file has an error finding
inline constexpr int check_failed = 1;     // some file has an error finding
inline constexpr int check_unreadable = 3; // some file could not be read or inspected

// `separations`, as `inspect`
inline constexpr int separations_done = 0;       // every page of every file was rendered
inline constexpr int separations_unreadable = 1; // some file or page could not be read or rendered

// `rename-spot`
inline constexpr int rename_done = 0;
inline constexpr int rename_failed = 1;

} // namespace veltrine::cli
