// Each plate as an 8-bit greyscale image file people and tests can open.
#pragma once

#include <veltrine/separations/plate_raster.hpp>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace veltrine::separations {

// The file name of a plate: "<stem>-p<page>-<plate>.pgm", the plate name
// with anything but letters, digits, '-' and '_' made '_'.
std::string plate_file_name(std::string_view stem, std::size_t page, std::string_view plate);

// Writes every plate of the page into `folder` as a binary PGM (P5), ink
// dark on white paper as on a film, replacing files of the same name. The
// error is one sentence.
std::expected<void, std::string> write_plate_images(const std::filesystem::path& folder,
                                                    std::string_view stem, std::size_t page,
                                                    const SeparatedPage& plates);

} // namespace veltrine::separations
