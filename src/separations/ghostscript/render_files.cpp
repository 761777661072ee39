/*
 * Holds the steps around a render: bytes go to Ghostscript as in-memory files, the finished image
 * comes back as plates, and arithmetic on page sizes bounds both. A profile passes through
 * output_profile_file into memory_file, and read_plates loads the whole image into one buffer that
 * the plates then share. Failures come back as sentences built from errno or from the error code
 * of the failed call.
 */
#include "ghostscript/render_files.hpp"

#include "psd/psd_plates.hpp"

#include <veltrine/support/large_buffer.hpp>
#include <veltrine/support/system_error_text.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrine::separations {

namespace {

// Ghostscript's separation devices write at most 64 colorants.
constexpr std::uint64_t colorant_limit = 64;
// Room for the image's header and resources, the output profile included.
constexpr std::uint64_t image_header_allowance = std::uint64_t{64} << 20;

// Reads errno itself, so it must be called straight after the call that failed.
std::string handover_failure(std::string_view what) {
    return "The " + std::string(what) +
           " could not be handed to Ghostscript: " + system_error_text(errno) + ".";
}

} // namespace

std::expected<FileDescriptor, std::string> memory_file(const char* name, std::string_view bytes,
                                                       std::string_view what) {
    FileDescriptor file(::memfd_create(name, MFD_CLOEXEC));
    if (!file.valid()) {
        return std::unexpected(handover_failure(what));
    }
    // write may take only part of the bytes, so each round drops what was written and goes on with
    // the rest; an interrupted call is simply repeated.
    while (!bytes.empty()) {
        const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure too, as the loop would otherwise never end.
        if (written <= 0) {
            return std::unexpected(handover_failure(what));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return file;
}

std::expected<FileDescriptor, std::string> output_profile_file(std::string_view icc_profile) {
    // An invalid descriptor is a success here: render_page_run tests valid() to decide whether to
    // pass a profile at all.
    if (icc_profile.empty()) {
        return FileDescriptor();
    }
    return memory_file("veltrine-output-profile", icc_profile, "output profile");
}

std::expected<SeparatedPage, std::string> read_plates(int image, std::size_t max_pixels,
                                                      LargeBuffer prepared) {
    const auto unreadable = [](int error) {
        return std::unexpected(
            "The rendered plates could not be read: " + system_error_text(error) + ".");
    };
    struct stat status {};
    if (::fstat(image, &status) != 0) {
        return unreadable(errno);
    }
    // The image is read whole, once: its planes are the plates as they stand.
    const auto size = static_cast<std::size_t>(std::max<off_t>(status.st_size, 0));
    // The prepared buffer is moved from only when keep_first accepts the size; otherwise a new one
    // is allocated.
    auto buffer = prepared.keep_first(size) ? std::expected<LargeBuffer, int>(std::move(prepared))
                                            : LargeBuffer::allocate(size);
    if (!buffer) {
        return unreadable(buffer.error());
    }
    const auto bytes = buffer->bytes();
    const auto got = read_at(image, reinterpret_cast<char*>(bytes.data()), bytes.size(), 0);
    if (!got) {
        return unreadable(got.error());
    }
    // Both the footprint and the span above are taken before the buffer is moved into shared
    // storage, so the move must leave the bytes at the same address.
    const std::size_t footprint = buffer->footprint();
    auto storage = std::make_shared<const LargeBuffer>(std::move(*buffer));
    // Only the bytes really read are parsed, in case the file gave fewer than fstat reported.
    auto plates = psd_plates(std::move(storage), bytes.first(*got), max_pixels);
    if (plates) {
        plates->storage_bytes = footprint;
    }
    return plates;
}

std::size_t likely_image_size(std::size_t width, std::size_t height, std::size_t profile_bytes) {
    // The header's own resources take a few hundred kilobytes.
    constexpr std::size_t header_bytes = std::size_t{1} << 20;
    // One byte per pixel for each of four plates: 1000 by 2000 pixels with a 500000-byte profile
    // give 8000000 + 500000 + 1048576 = 9548576.
    return width * height * 4 + profile_bytes + header_bytes;
}

std::size_t pixels_across(double points, unsigned dpi) {
    // Rounds up, so 595.276 points at 150 dpi, or 1240.16 pixels, give 1241. The small subtraction
    // keeps floating-point error just above a whole number from adding a pixel.
    return static_cast<std::size_t>(std::ceil(points / 72.0 * dpi - 1e-6));
}

std::optional<std::string> over_pixel_limit(std::size_t page, std::size_t width, std::size_t height,
                                            unsigned dpi, const RenderLimits& limits) {
    // Dividing the limit avoids a product that could overflow, and testing the height first avoids
    // dividing by zero. With a limit of 100000000 and a height of 30000, a width of 3333 passes
    // and 3334 is refused.
    if (height == 0 || width <= limits.max_pixels / height) {
        return std::nullopt;
    }
    return "Page " + std::to_string(page) + " at " + std::to_string(dpi) +
           " dpi would need more than " + std::to_string(limits.max_pixels / 1'000'000) +
           " million pixels per plate, more than a render may have; choose a lower resolution.";
}

std::uint64_t image_file_limit(std::uint64_t plate_pixels, std::size_t oversampling) {
    // Oversampling counts in both directions: 1000000 plate pixels at 2 give 4000000 × 64 =
    // 256000000 bytes, plus the 67108864 allowed for the header.
    return plate_pixels * oversampling * oversampling * colorant_limit + image_header_allowance;
}

} // namespace veltrine::separations
