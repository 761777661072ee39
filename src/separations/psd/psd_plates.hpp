// The plates in the uncompressed 8-bit CMYK Photoshop document Ghostscript's
// psdcmyk device writes: the process plates, then each spot with the name
// and display colour the image resources give it.
#pragma once

#include <veltrine/separations/plate_raster.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

namespace veltrine::separations {

// The image's planes are its plates as they stand, a film each (255 is no
// ink): nothing is copied. `image` lies within `storage`, which the page
// keeps. A page of more than `pixel_limit` pixels per plate is refused.
// The error is one sentence.
std::expected<SeparatedPage, std::string> psd_plates(std::shared_ptr<const void> storage,
                                                     std::span<const std::uint8_t> image,
                                                     std::size_t pixel_limit);

} // namespace veltrine::separations
