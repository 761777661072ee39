// What `veltrine-cli --help` prints. The manual page veltrine-cli.1 beside
// this file says the same; change both together.
#pragma once

#include <string_view>

namespace veltrine::cli {

inline constexpr std::string_view usage_lines =
    "usage: veltrine-cli inspect [-j N] PATH...\n"
    "       veltrine-cli check [--profile NAME|FILE] [--format text|json|junit] [-j N] PATH...\n"
    "       veltrine-cli rename-spot SOURCE OLD NEW DESTINATION\n"
    "       veltrine-cli help | --help | -h\n";

inline constexpr std::string_view help_body =
    "\n"
    "Each PATH is a PDF file or a folder; a folder stands for the PDF files\n"
    "below it (names ending in .pdf in any case), in name order, symbolic links\n"
    "not followed, at most 32 levels deep and at most 1,000,000 files. A PATH\n"
    "that begins with a dash follows \"--\".\n"
    "\n"
    "inspect      prints each file's report as one line of compact JSON, in the\n"
    "             order named. A file that cannot be read or inspected is named\n"
    "             on standard error, \"PATH: reason\", in its place.\n"
    "             Exit status: 0 when every file was inspected, 1 when some file\n"
    "             could not be read or inspected (or the output could not be\n"
    "             written), 2 for a usage error.\n"
    "check        checks each file against a print profile and prints its\n"
    "             verdict (pass, warning or error) with its findings.\n"
    "  --profile  a built-in profile (below; the first is the default) or a\n"
    "             profile file in JSON (its shape is in the README).\n"
    "  --format   text (for people, coloured on a terminal unless NO_COLOR is\n"
    "             set), json (one line per file: file, profile, verdict,\n"
    "             findings) or junit (one JUnit XML document for all files).\n"
    "             Exit status: 0 when no file has an error finding, 1 when some\n"
    "             file has one, 2 for a usage error or a bad profile, 3 when\n"
    "             some file could not be read or inspected (it is named on\n"
    "             standard error; 3 wins over 1).\n"
    "  -j N, --jobs N\n"
    "             inspect and check work on N files at once (1 to 1024; by\n"
    "             default the number of processors online). The output is the\n"
    "             same for any N: each file's in the order named, written as\n"
    "             soon as it is its turn. Behind a slow file the others go on\n"
    "             until N x 2 MiB of their output waits for it; no more is held.\n"
    "  --         ends the options; every argument after it is a PATH.\n"
    "  On a terminal, standard error shows the files done out of all, the\n"
    "  files per second and the failures so far, cleared at the end; never\n"
    "  when standard error is a file or a pipe.\n"
    "rename-spot  renames the spot ink OLD to NEW into the new file DESTINATION,\n"
    "             never over an existing file, and prints the copy's report.\n"
    "             Exit status: 0 when the copy was written, 1 when it was not,\n"
    "             2 for a usage error.\n"
    "help         prints this text.\n";

} // namespace veltrine::cli
