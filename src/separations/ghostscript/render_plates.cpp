#include "ghostscript/render_plates.hpp"

#include "ghostscript/failure_reason.hpp"
#include "ghostscript/ghostscript_arguments.hpp"
#include "ghostscript/render_files.hpp"
#include "process/child_process.hpp"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace veltrine::separations {

std::expected<SeparatedPage, std::string> render_plates(const PlateRender& render,
                                                        const RenderLimits& limits) {
    const std::size_t oversampling = std::max<std::size_t>(render.oversampling, 1);
    const unsigned resolution = render.dpi * static_cast<unsigned>(oversampling);
    // The pixel count is known before anything runs: a page that would pass
    // it is refused without rendering.
    const std::size_t plate_width = pixels_across(render.width_pt, render.dpi);
    const std::size_t plate_height = pixels_across(render.height_pt, render.dpi);
    if (auto refused =
            over_pixel_limit(render.page, plate_width, plate_height, render.dpi, limits)) {
        return std::unexpected(std::move(*refused));
    }
    auto image = memory_file("veltrine-plates", {}, "plates file");
    if (!image) {
        return std::unexpected(image.error());
    }
    std::vector<int> inherited = {render.file_descriptor, image->get()};
    auto profile = output_profile_file(render.icc_profile);
    if (!profile) {
        return std::unexpected(profile.error());
    }
    if (profile->valid()) {
        inherited.push_back(profile->get());
    }
    // Ghostscript's own downscaler averages the larger render down: a
    // quarter of the bytes to read, and the same means as averaging here.
    const auto arguments = ghostscript_arguments(
        render.program, GhostscriptRender{.page = render.page,
                                          .last_page = 0,
                                          .output_pattern = {},
                                          .resolution = resolution,
                                          .downscale = static_cast<unsigned>(oversampling),
                                          .with_profile = profile->valid(),
                                          .bleed_box = render.bleed_box});
    // A backstop behind the pixel check: the image file can hold no more than
    // every colorant at the render's own resolution (an edge pixel of slack
    // each way).
    const ChildLimits child_limits{
        .address_space_bytes = limits.address_space_bytes,
        .cpu_seconds = limits.cpu_seconds,
        .file_size_bytes = image_file_limit(
            static_cast<std::uint64_t>(plate_width + 1) * (plate_height + 1), oversampling),
        .wall_time = limits.wall_time,
    };
    // The memory the image will be read into is made ready on another
    // thread while Ghostscript renders: fresh pages cost most of reading
    // the image otherwise. Without a thread the image is read as it comes.
    LargeBuffer prepared;
    std::jthread preparing;
    try {
        preparing = std::jthread([&prepared, size = likely_image_size(plate_width, plate_height,
                                                                      render.icc_profile.size())] {
            if (auto buffer = LargeBuffer::allocate(size)) {
                buffer->make_ready();
                prepared = std::move(*buffer);
            }
        });
    } catch (const std::system_error&) {
    }
    // Ghostscript prints PostScript errors on standard output: its start is
    // kept for the failure reason, the rest drained.
    GhostscriptMessages messages;
    auto outcome = run_child(render.program, arguments, inherited, child_limits,
                             [&](std::span<const char> bytes) {
                                 messages.keep(bytes);
                                 return true;
                             });
    if (preparing.joinable()) {
        preparing.join();
    }
    if (!outcome) {
        return std::unexpected(outcome.error());
    }
    outcome->standard_error += messages.text();
    std::string output_problem;
    if (outcome->end == ChildOutcome::End::exited && outcome->exit_code == 0) {
        auto page = read_plates(image->get(), limits.max_pixels, std::move(prepared));
        if (page) {
            return page;
        }
        output_problem = page.error();
    }
    return std::unexpected(render_failure_text(render.page, *outcome, limits, output_problem));
}

} // namespace veltrine::separations
