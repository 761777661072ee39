// A PDF opened for separations: the descriptor every render reads, what
// identifies the file, each page's boxes and the output intent's profile.
#pragma once

#include <veltrine/separations/page_separations.hpp>
#include <veltrine/support/file_descriptor.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace veltrine::separations {

// The same file as long as none of these changed.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct PageGeometry {
    PointRect rendered; // bleed box, else crop box
    bool has_bleed_box = false;
    PointRect box;        // trim box, else crop box
    std::string box_name; // "TrimBox" or "CropBox"
    int rotation = 0;
};

struct ColourProfile {
    std::string name;  // what a result says it used
    std::string bytes; // the ICC profile; empty for Ghostscript's own default
    std::string key;   // tells profiles apart in the cache
};

struct SeparationsDocument {
    std::string path;
    // What every render reads: the file opened, so that a path swapped later is
    // never rendered, or a copy of it made for Ghostscript (ghostscript_copy).
    FileDescriptor file;
    FileIdentity identity;
    std::vector<PageGeometry> pages;
    ColourProfile colour_profile;
};

// Ghostscript's default CMYK profile, used when the document names no CMYK
// output intent.
ColourProfile default_colour_profile();

// Opens a regular file, its last link refused when `links` says so, and
// reads what renders need. The error is a text for the user.
std::expected<SeparationsDocument, std::string> open_separations_document(const std::string& path,
                                                                          FinalLink links);

} // namespace veltrine::separations
