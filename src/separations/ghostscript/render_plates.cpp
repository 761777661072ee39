#include "ghostscript/render_plates.hpp"

#include "ghostscript/failure_reason.hpp"
#include "ghostscript/ghostscript_arguments.hpp"
#include "process/child_process.hpp"
#include "psd/psd_stream_reader.hpp"

#include <veltrine/support/file_descriptor.hpp>
#include <veltrine/support/system_error_text.hpp>

#include <array>
#include <cerrno>
#include <cmath>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace veltrine::separations {

namespace {

// Ghostscript's separation devices write at most 64 colorants.
constexpr std::uint64_t colorant_limit = 64;
// Enough of Ghostscript's standard output to find its error.
constexpr std::size_t message_bytes = 16 * 1024;
// Room for the image's header and resources, the output profile included.
constexpr std::uint64_t image_header_allowance = std::uint64_t{64} << 20;

std::string handover_failure(std::string_view what) {
    return "The " + std::string(what) +
           " could not be handed to Ghostscript: " + system_error_text(errno) + ".";
}

// Files Ghostscript reads and writes live in memory, unnamed: nothing reaches
// the disk and no other process can swap them.
std::expected<FileDescriptor, std::string> memory_file(const char* name, std::string_view bytes,
                                                       std::string_view what) {
    FileDescriptor file(::memfd_create(name, MFD_CLOEXEC));
    if (!file.valid()) {
        return std::unexpected(handover_failure(what));
    }
    while (!bytes.empty()) {
        const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return std::unexpected(handover_failure(what));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return file;
}

// Feeds the image Ghostscript wrote to the reader, a block at a time.
std::expected<void, std::string> read_image(int image, PsdStreamReader& reader) {
    std::vector<char> block(std::size_t{1} << 20);
    std::uint64_t offset = 0;
    while (true) {
        const auto got = read_at(image, block.data(), block.size(), offset);
        if (!got) {
            return std::unexpected(
                "The rendered plates could not be read: " + system_error_text(got.error()) + ".");
        }
        if (*got == 0) {
            return {};
        }
        if (auto fed = reader.feed(std::span<const char>(block.data(), *got)); !fed) {
            return fed;
        }
        offset += *got;
    }
}

std::size_t pixels_across(double points, unsigned dpi) {
    return static_cast<std::size_t>(std::ceil(points / 72.0 * dpi - 1e-6));
}

} // namespace

std::expected<SeparatedPage, std::string> render_plates(const PlateRender& render,
                                                        const RenderLimits& limits) {
    const std::size_t oversampling = std::max<std::size_t>(render.oversampling, 1);
    const unsigned resolution = render.dpi * static_cast<unsigned>(oversampling);
    // The pixel count is known before anything runs: a page that would pass
    // it is refused without rendering.
    const std::size_t plate_width = pixels_across(render.width_pt, render.dpi);
    const std::size_t plate_height = pixels_across(render.height_pt, render.dpi);
    if (plate_height != 0 && plate_width > limits.max_pixels / plate_height) {
        return std::unexpected("Page " + std::to_string(render.page) + " at " +
                               std::to_string(render.dpi) + " dpi would need more than " +
                               std::to_string(limits.max_pixels / 1'000'000) +
                               " million pixels per plate, more than a render may have; choose a "
                               "lower resolution.");
    }
    auto image = memory_file("veltrine-plates", {}, "plates file");
    if (!image) {
        return std::unexpected(image.error());
    }
    std::vector<int> inherited = {render.file_descriptor, image->get()};
    FileDescriptor profile;
    if (!render.icc_profile.empty()) {
        auto made = memory_file("veltrine-output-profile", render.icc_profile, "output profile");
        if (!made) {
            return std::unexpected(made.error());
        }
        profile = std::move(*made);
        inherited.push_back(profile.get());
    }
    // Ghostscript's own downscaler averages the larger render down: a
    // quarter of the bytes to read, and the same means as averaging here.
    const auto arguments =
        ghostscript_arguments(render.program, GhostscriptRender{render.page, resolution,
                                                                static_cast<unsigned>(oversampling),
                                                                profile.valid(), render.bleed_box});
    // A backstop behind the pixel check: the image file can hold no more than
    // every colorant at the render's own resolution (an edge pixel of slack
    // each way).
    const std::uint64_t source_pixels = static_cast<std::uint64_t>(plate_width + 1) * oversampling *
                                        (plate_height + 1) * oversampling;
    const ChildLimits child_limits{
        .address_space_bytes = limits.address_space_bytes,
        .cpu_seconds = limits.cpu_seconds,
        .file_size_bytes = source_pixels * colorant_limit + image_header_allowance,
        .wall_time = limits.wall_time,
    };
    // Ghostscript prints PostScript errors on standard output: its start is
    // kept for the failure reason, the rest drained.
    std::string messages;
    auto outcome = run_child(
        render.program, arguments, inherited, child_limits, [&](std::span<const char> bytes) {
            if (messages.size() < message_bytes) {
                messages.append(bytes.data(),
                                std::min(bytes.size(), message_bytes - messages.size()));
            }
            return true;
        });
    if (!outcome) {
        return std::unexpected(outcome.error());
    }
    outcome->standard_error += messages;
    PsdStreamReader reader(1, limits.max_pixels);
    std::string output_problem;
    if (outcome->end == ChildOutcome::End::exited && outcome->exit_code == 0) {
        auto read = read_image(image->get(), reader);
        auto page = read ? reader.finish() : std::unexpected(read.error());
        if (page) {
            return page;
        }
        output_problem = page.error();
    }
    return std::unexpected(render_failure_text(render.page, *outcome, limits, output_problem));
}

} // namespace veltrine::separations
