// The bounds every render runs within.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace veltrine::separations {

struct RenderLimits {
    // Ghostscript bands a page and stays near 35 MB resident whatever the
    // resolution; a gigabyte of address space leaves room for large images
    // and fonts and still stops a file built to exhaust the machine.
    std::uint64_t address_space_bytes = std::uint64_t{1} << 30;
    // An A4 page takes under a second at 150 dpi; a minute of processor
    // time is only spent by a file made to hang the renderer.
    std::uint64_t cpu_seconds = 60;
    // The wall-clock bound for one run of the renderer.
    std::chrono::milliseconds wall_time{std::chrono::seconds(90)};
    // Pixels per plate: an A1 sheet at 150 dpi has 17.5 million; 40 million
    // keeps one page's plates within a few hundred megabytes.
    std::size_t max_pixels = 40'000'000;
};

} // namespace veltrine::separations
