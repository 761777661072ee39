// The registry of what the user granted: PDF files to read and output paths
// to write. Created empty at start, shared by every command, never saved.
#pragma once

#include <cstddef>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace veltrine::file_access {

// Errors are texts written for the user.
template <typename T>
using Result = std::expected<T, std::string>;

// True when the last component of the path (trailing slashes and "."
// components aside) is a file name whose extension after its last dot is
// "pdf" in any letter case, the dot not being the first character.
bool has_pdf_name(const std::string& path);

// The canonical path of an existing regular file with a PDF name.
Result<std::string> pdf_path(const std::string& path);

// What an output file may be named: its extension (lower case, matched in
// any letter case) and the sentence that refuses any other name.
struct OutputKind {
    std::string_view extension;
    std::string_view wrong_name_text;
};

inline constexpr OutputKind pdf_output{"pdf", "Save the result as a PDF file."};

// An output path for a new file of the kind: nothing exists there yet and
// its folder does; answers the canonical folder joined with the file name.
Result<std::string> destination_path(const std::string& path, OutputKind kind = pdf_output);

// How many PDFs a folder chosen in the app may hold.
inline constexpr std::size_t max_folder_pdfs = 10'000;

// The regular files with a PDF name below an existing folder, as canonical
// paths sorted component by component, found without following a link; at
// most `max_pdfs` (more is refused with an error text, never cut short).
Result<std::vector<std::string>> pdfs_in_folder(const std::string& folder,
                                                std::size_t max_pdfs = max_folder_pdfs);

// Paths are kept as the system's bytes and handed out as text: bytes that are
// not UTF-8 show as U+FFFD. The text that was handed out is taken back as the
// bytes it stands for, so a file whose name is not UTF-8 is opened as it was
// granted; when two granted paths show as the same text, that text is
// refused rather than guessed.
class FileAccess {
public:
    FileAccess() = default;
    FileAccess(const FileAccess&) = delete;
    FileAccess& operator=(const FileAccess&) = delete;

    // Grants every file or none; answers the canonical paths in input order.
    Result<std::vector<std::string>> register_files(const std::vector<std::string>& paths);

    // Grants the PDF files below a folder (at most 10,000, at most 32 levels
    // down, symbolic links not followed); answers them in path order.
    Result<std::vector<std::string>> register_folder(const std::string& folder);

    // The canonical path, as the system's bytes, of a granted PDF file named
    // by a path or by the text handed out for it.
    Result<std::string> require_file(const std::string& path);

    // Grants an output path for one later use.
    Result<std::string> register_destination(const std::string& path, OutputKind kind = pdf_output);

    // Uses up the destination grant of an output path, named as for
    // register_destination or by the text handed out for it; answers the
    // output path as the system's bytes. The grant is used up only when the
    // path is still a valid destination of the kind.
    Result<std::string> take_destination(const std::string& path, OutputKind kind = pdf_output);

private:
    struct PathSet {
        std::mutex lock;
        std::unordered_set<std::string> paths;
        // The text form of each held path that is not UTF-8, to the paths
        // that show as it.
        std::unordered_map<std::string, std::vector<std::string>> shown_as;
        bool broken = false;

        void insert(const std::string& path);
        bool erase(const std::string& path);
        // The held path that a text stands for: nothing when no held path
        // shows as it, an error when more than one does.
        Result<std::optional<std::string>> find_shown(const std::string& text) const;
    };

    // Inserts checked canonical paths into `files_`; answers them as text.
    Result<std::vector<std::string>> grant_files(const std::vector<std::string>& paths);

    // The bytes behind a text handed out from `set`, or the text itself.
    static Result<std::string> granted_bytes(PathSet& set, const std::string& text);

    PathSet files_;
    PathSet destinations_;
};

// Registers what was dropped on the window: folders are walked, files with a
// PDF name granted, anything else skipped. Answers the granted paths sorted
// by their bytes without repeats, or the first error.
Result<std::vector<std::string>> register_dropped_paths(FileAccess& access,
                                                        const std::vector<std::string>& paths);

} // namespace veltrine::file_access
