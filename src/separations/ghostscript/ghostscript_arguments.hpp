// The command line of one separations render.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace veltrine::separations {

// The PDF is the child's descriptor 3, the image it writes descriptor 4 and
// an output profile, when there is one, descriptor 5.
inline constexpr const char* rendered_file = "/dev/fd/3";
inline constexpr const char* image_file = "/dev/fd/4";
inline constexpr const char* profile_file = "/dev/fd/5";

struct GhostscriptRender {
    std::size_t page = 1;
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
