// What every render shares: handing bytes to Ghostscript, reading back the
// image it wrote, and the sizes that bound both.
#pragma once

#include <veltrine/separations/plate_raster.hpp>
#include <veltrine/separations/render_limits.hpp>
#include <veltrine/support/file_descriptor.hpp>
#include <veltrine/support/large_buffer.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace veltrine::separations {

// Enough of Ghostscript's standard output to find its error.
inline constexpr std::size_t message_bytes = std::size_t{16} * 1024;

// An unnamed file in memory holding `bytes`: nothing reaches the disk and
// no other process can swap it. `what` names it in the error sentence.
std::expected<FileDescriptor, std::string> memory_file(const char* name, std::string_view bytes,
                                                       std::string_view what);

// The output profile as a file Ghostscript can read; no descriptor when
// there is no profile (Ghostscript's own default applies).
std::expected<FileDescriptor, std::string> output_profile_file(std::string_view icc_profile);

// The start of what Ghostscript prints on standard output, where its
// PostScript errors are; the rest is drained.
class GhostscriptMessages {
public:
    void keep(std::span<const char> bytes) {
        if (text_.size() < message_bytes) {
            text_.append(bytes.data(), std::min(bytes.size(), message_bytes - text_.size()));
        }
    }
    [[nodiscard]] const std::string& text() const { return text_; }

private:
    std::string text_;
};

// The plates of the separations image in `image`, read from its start; at
// most `max_pixels` per plate. They are read into `prepared` when it is
// large enough, else into memory asked for here. The error is one sentence.
std::expected<SeparatedPage, std::string> read_plates(int image, std::size_t max_pixels,
                                                      LargeBuffer prepared = {});

// What an image of plates `width` × `height` will most likely need: the
// four process plates and a header carrying an output profile of
// `profile_bytes`. Spot plates make it larger.
std::size_t likely_image_size(std::size_t width, std::size_t height, std::size_t profile_bytes);

// Pixels across `points` at `dpi`, the last one partly covered included.
std::size_t pixels_across(double points, unsigned dpi);

// Why a page of `width` × `height` pixels at `dpi` is refused before
// rendering, when it passes the limit's pixels per plate.
std::optional<std::string> over_pixel_limit(std::size_t page, std::size_t width, std::size_t height,
                                            unsigned dpi, const RenderLimits& limits);

// The largest image file a render of plates of `plate_pixels`, rendered at
// `oversampling` times their resolution, can need: every colorant Ghostscript
// can write at the render's own resolution, with room for the header and
// the output profile.
std::uint64_t image_file_limit(std::uint64_t plate_pixels, std::size_t oversampling);

} // namespace veltrine::separations
