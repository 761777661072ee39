// The command line of one separations render.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace veltrine::separations {

// The PDF is the child's descriptor 3. A single page's image is descriptor
// 4 and an output profile, when there is one, descriptor 5; a run of pages
// writes its images into a folder, and its profile is descriptor 4.
inline constexpr const char* rendered_file = "/dev/fd/3";
inline constexpr const char* image_file = "/dev/fd/4";
inline constexpr const char* profile_file = "/dev/fd/5";
inline constexpr const char* run_profile_file = "/dev/fd/4";

struct GhostscriptRender {
    std::size_t page = 1;
    // A run of pages from `page` to this one, each written to its own image
    // at `output_pattern` and announced on standard output as it starts
    // ("Page N"); the run stops at the first error. 0: `page` alone, written
    // to descriptor 4.
    std::size_t last_page = 0;
    std::string output_pattern;
    unsigned resolution = 150; // pixels per inch of the render itself
    // Ghostscript averages each block of this many pixels each way into one
    // before writing, so the plates come out at resolution / downscale.
    unsigned downscale = 1;
    bool with_profile = false;
    // Render the bleed box; without one, the crop box (Ghostscript would
    // otherwise fall back to the media box).
    bool bleed_box = false;
};

std::vector<std::string> ghostscript_arguments(const std::string& program,
                                               const GhostscriptRender& render);

} // namespace veltrine::separations
