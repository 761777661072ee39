// What `veltrine-cli --help` prints. The manual page veltrine-cli.1 beside
// this file says the same; change both together.
#pragma once

#include <string_view>

namespace veltrine::cli {

// Kept apart from the longer help so that it can be shown alone: run_separations prints it to
// standard error when no PATH is given. That call hands data() to fputs, which reads up to a
// terminating null, so this must remain a view of a whole string literal; a shortened view would
// still print to the literal's end. The pieces are joined with nothing between them, so each line
// needs its own \n, and the continuation line under separations is padded by hand to stand below
// the first option.
inline constexpr std::string_view usage_lines =
    "usage: veltrine-cli inspect [-j N] PATH...\n"
    "       veltrine-cli check [--profile NAME|FILE] [--format text|json|junit] [-j N] PATH...\n"
    "       veltrine-cli separations [--dpi N] [--pages RANGE] [--plates DIR]\n"
    "                                [--profile NAME|FILE] [-j N] PATH...\n"
    "       veltrine-cli rename-spot SOURCE OLD NEW DESTINATION\n"
    "       veltrine-cli help | --help | -h\n";

// The limits here are typed by hand, while the error for a bad --dpi is built from min_dpi and
// max_dpi, so a change to those constants or to default_dpi needs an edit here too. The same goes
// for the exit statuses and the default profile. With -j 4 the output held back behind a slow file
// comes to 4 x 2 MiB, or 8 MiB. For --pages, 1-3,7,10- on a twelve-page file means pages 1, 2, 3,
// 7, 10, 11 and 12. NAME in the plate files is the PDF's name without folder or .pdf. The opening
// \n leaves a blank line after text that ends its own line.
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
    "             inspect, check and separations work on N files at once (1 to\n"
    "             1024; by default the number of processors online; renders run\n"
    "             one per processor at most, whatever N). The output is the\n"
    "             same for any N: each file's in the order named, written as\n"
    "             soon as it is its turn. Behind a slow file the others go on\n"
    "             until N x 2 MiB of their output waits for it; no more is held.\n"
    "  --         ends the options; every argument after it is a PATH.\n"
    "  On a terminal, standard error shows the files done out of all, the\n"
    "  files per second and the failures so far, cleared at the end; never\n"
    "  when standard error is a file or a pipe.\n"
    "separations  renders each page's plates with Ghostscript (the package\n"
    "             ghostscript) and prints one line of compact JSON per page: file,\n"
    "             page, dpi, box (the trim box, else the crop box, that the\n"
    "             figures cover), colour_profile, plates (name, kind process or\n"
    "             spot, cmyk equivalent 0-100, coverage_percent,\n"
    "             inked_area_percent, max_percent) and total_ink (max_percent,\n"
    "             limit_percent, over_limit_area_percent, over_limit_regions in\n"
    "             PDF points). A CMYK output intent is the colour profile, else\n"
    "             Ghostscript's default CMYK. The bleed is rendered too.\n"
    "  --dpi      the plates' resolution, 18 to 1200 (default 150).\n"
    "  --pages    pages and ranges such as 1-3,7,10- (default every page).\n"
    "  --plates   also writes each plate into the folder DIR as an 8-bit\n"
    "             greyscale PGM, ink dark: NAME-pPAGE-PLATE.pgm.\n"
    "  --profile  the print profile whose total_ink_coverage settings give\n"
    "             the limit, the smallest area and the inks left out.\n"
    "             Exit status: 0 when every page was rendered, 1 when some file\n"
    "             or page could not be read or rendered (named on standard\n"
    "             error, the other pages still printed), 2 for a usage error.\n"
    "rename-spot  renames the spot ink OLD to NEW into the new file DESTINATION,\n"
    "             never over an existing file, and prints the copy's report.\n"
    "             Exit status: 0 when the copy was written, 1 when it was not,\n"
    "             2 for a usage error.\n"
    "help         prints this text.\n";

} // namespace veltrine::cli
