#include "ghostscript/render_files.hpp"

#include "psd/psd_stream_reader.hpp"

#include <veltrine/support/system_error_text.hpp>

#include <cerrno>
#include <cmath>
#include <span>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace veltrine::separations {

namespace {

// Ghostscript's separation devices write at most 64 colorants.
constexpr std::uint64_t colorant_limit = 64;
// Room for the image's header and resources, the output profile included.
constexpr std::uint64_t image_header_allowance = std::uint64_t{64} << 20;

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

std::expected<FileDescriptor, std::string> output_profile_file(std::string_view icc_profile) {
    if (icc_profile.empty()) {
        return FileDescriptor();
    }
    return memory_file("veltrine-output-profile", icc_profile, "output profile");
}

std::expected<SeparatedPage, std::string> read_plates(int image, std::size_t max_pixels) {
    PsdStreamReader reader(1, max_pixels);
    std::vector<char> block(std::size_t{1} << 20);
    std::uint64_t offset = 0;
    while (true) {
        const auto got = read_at(image, block.data(), block.size(), offset);
        if (!got) {
            return std::unexpected(
                "The rendered plates could not be read: " + system_error_text(got.error()) + ".");
        }
        if (*got == 0) {
            return reader.finish();
        }
        if (auto fed = reader.feed(std::span<const char>(block.data(), *got)); !fed) {
            return std::unexpected(fed.error());
        }
        offset += *got;
    }
}

std::size_t pixels_across(double points, unsigned dpi) {
    return static_cast<std::size_t>(std::ceil(points / 72.0 * dpi - 1e-6));
}

std::optional<std::string> over_pixel_limit(std::size_t page, std::size_t width, std::size_t height,
                                            unsigned dpi, const RenderLimits& limits) {
    if (height == 0 || width <= limits.max_pixels / height) {
        return std::nullopt;
    }
    return "Page " + std::to_string(page) + " at " + std::to_string(dpi) +
           " dpi would need more than " + std::to_string(limits.max_pixels / 1'000'000) +
           " million pixels per plate, more than a render may have; choose a lower resolution.";
}

std::uint64_t image_file_limit(std::uint64_t plate_pixels, std::size_t oversampling) {
    return plate_pixels * oversampling * oversampling * colorant_limit + image_header_allowance;
}

} // namespace veltrine::separations
