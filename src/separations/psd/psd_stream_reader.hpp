// Reads the uncompressed 8-bit CMYK Photoshop document Ghostscript's psdcmyk
// device writes, piece by piece as it streams in, into plates averaged down
// by a whole factor.
//
// Ghostscript marks every pixel a shape touches. Rendering at a multiple of
// the resolution wanted and averaging each block of pixels brings the plates
// close to the exact area a shape covers, without holding the larger image.
#pragma once

#include <veltrine/separations/plate_raster.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace veltrine::separations {

class PsdStreamReader {
public:
    // `factor` source pixels each way make one plate pixel; a plate of more
    // than `pixel_limit` pixels is refused as soon as the header says so.
    PsdStreamReader(std::size_t factor, std::size_t pixel_limit);

    // Takes the next bytes of the stream; the error says why it cannot be read.
    std::expected<void, std::string> feed(std::span<const char> bytes);

    // The plates, once the whole stream was fed.
    std::expected<SeparatedPage, std::string> finish();

    // Set when the error was the pixel limit rather than a malformed stream.
    [[nodiscard]] bool over_pixel_limit() const { return over_pixel_limit_; }

private:
    enum class Stage {
        header,
        mode_length,
        mode_data,
        resources_length,
        resources,
        layers_length,
        layers,
        compression,
        pixels,
        trailing
    };

    std::expected<void, std::string> take_header();
    void take_resources();
    void take_pixels(std::span<const std::uint8_t> bytes);
    void emit_row();

    std::size_t factor_;
    std::size_t pixel_limit_;
    bool over_pixel_limit_ = false;
    Stage stage_ = Stage::header;
    std::vector<std::uint8_t> pending_; // a fixed-size part being gathered
    std::size_t wanted_ = 26;           // bytes the current stage gathers or skips

    std::size_t channels_ = 0;
    std::size_t source_width_ = 0;
    std::size_t source_height_ = 0;
    std::vector<std::string> spot_names_;
    std::vector<std::array<double, 4>> spot_colors_;

    SeparatedPage page_;
    std::size_t channel_ = 0;
    std::size_t row_ = 0;    // source row within the channel
    std::size_t column_ = 0; // source column within the row
    std::vector<std::uint32_t> sums_;
};

} // namespace veltrine::separations
