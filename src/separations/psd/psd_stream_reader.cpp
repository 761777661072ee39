/*
 * Decodes the separations image while it is still arriving, in pieces that may be cut at any byte,
 * and can shrink the plates as it goes. A stage and a count of wanted bytes say what comes next:
 * small fields and the resources are gathered in a pending buffer, unneeded sections are counted
 * past, and pixels go straight into the plates. Channel, row and column persist between calls, so
 * a row may span several pieces. Pieces must be fed in order, and the page is handed over at the
 * end only if the last plate was completed.
 */
#include "psd/psd_stream_reader.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <sys/mman.h>
#include <unistd.h>

namespace veltrine::separations {

namespace {

constexpr std::size_t header_size = 26;
constexpr std::uint16_t cmyk_mode = 4;
constexpr std::uint16_t cmyk_colour_space = 2;
constexpr std::uint16_t spot_names_resource = 0x03EE;
constexpr std::uint16_t spot_colours_resource = 0x03EF;
// Ghostscript writes each spot's display colour in 14 bytes: colour space,
// four 16-bit values, opacity, kind and a padding byte.
constexpr std::size_t spot_colour_entry = 14;
// Ghostscript's separation devices stop at 64 colorants; the four process
// plates come first.
constexpr std::size_t process_plates = 4;
constexpr std::size_t colorant_limit = 64;
// The image resources hold the spot names and colours and the output
// profile; a profile is a few megabytes at most.
constexpr std::size_t resources_limit = std::size_t{64} << 20;

// Meant for fields of up to four bytes; the first byte ends up the most significant.
std::uint32_t big_endian(std::span<const std::uint8_t> bytes) {
    std::uint32_t value = 0;
    for (const std::uint8_t byte : bytes) {
        value = (value << 8) | byte;
    }
    return value;
}

const std::array<const char*, process_plates> process_names = {"Cyan", "Magenta", "Yellow",
                                                               "Black"};

// A plate is megabytes written once from start to end. Its pages are made
// ready in one call rather than one fault at a time as they are first
// written, which costs several times as much on a virtual machine. Only
// advice: where the system does not take it, the pages fault in as usual.
void prepare_pages(std::uint8_t* buffer, std::size_t size) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(buffer);
    // The whole pages inside the buffer.
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    // The masks rely on the page size being a power of two. With 4096-byte pages, a buffer at 5000
    // of 10000 bytes gives first 8192 and last 12288: one page is prepared, from offset 3192.
    const std::uintptr_t last = (start + size) & ~(page - 1);
    // A small buffer may hold no whole page, and `last` can then lie below `first`, where the
    // unsigned difference would wrap.
    if (last > first) {
        ::madvise(buffer + (first - start), last - first, MADV_POPULATE_WRITE);
    }
}

std::unexpected<std::string> malformed() {
    return std::unexpected(
        std::string("The renderer's output is not the separations image that was asked for."));
}

} // namespace

// A factor of 0 is treated as 1, because the factor is a divisor throughout.
PsdStreamReader::PsdStreamReader(std::size_t factor, std::size_t pixel_limit)
    : factor_(std::max<std::size_t>(factor, 1)), pixel_limit_(pixel_limit) {}

// Needs the whole header in `pending_`. It settles the source size and the plate size, on which
// the later stages' buffers and block arithmetic depend.
std::expected<void, std::string> PsdStreamReader::take_header() {
    const auto* bytes = pending_.data();
    const std::span<const std::uint8_t> header(bytes, header_size);
    if (!std::equal(header.begin(), header.begin() + 4, "8BPS") ||
        big_endian(header.subspan(4, 2)) != 1 || big_endian(header.subspan(22, 2)) != 8 ||
        big_endian(header.subspan(24, 2)) != cmyk_mode) {
        return malformed();
    }
    channels_ = big_endian(header.subspan(12, 2));
    source_height_ = big_endian(header.subspan(14, 4));
    source_width_ = big_endian(header.subspan(18, 4));
    if (channels_ < process_plates || channels_ > colorant_limit || source_width_ == 0 ||
        source_height_ == 0) {
        return malformed();
    }
    // Rounded up so that leftover columns and rows still get a pixel: 1001 columns at factor 4
    // give 1004 / 4 = 251, the last one covering a single column.
    page_.width = (source_width_ + factor_ - 1) / factor_;
    page_.height = (source_height_ + factor_ - 1) / factor_;
    // The limit applies to the reduced plate, not to the source, so a larger factor can bring a
    // page under it. The flag tells this refusal apart from malformed input without comparing
    // texts.
    if (page_.width > pixel_limit_ / page_.height) {
        over_pixel_limit_ = true;
        return std::unexpected(
            std::string("The page would need more pixels than a render may have."));
    }
    return {};
}

// Runs once the resources section is complete in `pending_`. Names are copied into strings because
// that buffer is cleared right afterwards. A resource that is cut short ends the reading but keeps
// the names and colours already found.
void PsdStreamReader::take_resources() {
    std::span<const std::uint8_t> rest(pending_);
    while (rest.size() >= 12 && std::equal(rest.begin(), rest.begin() + 4, "8BIM")) {
        const auto id = big_endian(rest.subspan(4, 2));
        const std::size_t name_length = rest[6];
        // Length byte plus name, rounded up to even: a name of 4 characters gives (1 + 4 + 1) & ~1
        // = 6.
        const std::size_t name_field = (1 + name_length + 1) & ~std::size_t{1};
        if (rest.size() < 6 + name_field + 4) {
            return;
        }
        const std::size_t size = big_endian(rest.subspan(6 + name_field, 4));
        const std::size_t start = 6 + name_field + 4;
        if (rest.size() - start < size) {
            return;
        }
        const auto data = rest.subspan(start, size);
        if (id == spot_names_resource) {
            for (std::size_t at = 0; at < data.size();) {
                const std::size_t length = data[at];
                // The length byte and the characters must both fit before the name is built from
                // them.
                if (at + 1 + length > data.size()) {
                    break;
                }
                spot_names_.emplace_back(reinterpret_cast<const char*>(data.data() + at + 1),
                                         length);
                at += 1 + length;
            }
        } else if (id == spot_colours_resource) {
            for (std::size_t at = 0; at + spot_colour_entry <= data.size();
                 at += spot_colour_entry) {
                // Starts at zero and is added whatever the colour space, so that index n stays the
                // colour of spot n.
                std::array<double, 4> cmyk{};
                if (big_endian(data.subspan(at, 2)) == cmyk_colour_space) {
                    for (std::size_t c = 0; c < 4; ++c) {
                        // Stored inverted: 65535 is no ink.
                        const double value = 65535.0 - big_endian(data.subspan(at + 2 + 2 * c, 2));
                        cmyk[c] = value / 65535.0 * 100.0;
                    }
                }
                spot_colors_.push_back(cmyk);
            }
        }
        // Skips the padding byte after data of odd size, without going past the end if that byte
        // is absent.
        rest = rest.subspan(std::min(rest.size(), start + size + (size & 1)));
    }
}

// Turns the sums of one row of blocks into a row of plate pixels. It has to run before `row_`
// moves on, since both the block height and the output row are derived from it: at factor 4 and
// source row 9, the last of 10, the block has 2 rows and goes to output row 2.
void PsdStreamReader::emit_row() {
    const std::size_t block_rows = (row_ % factor_) + 1;
    const std::size_t out_row = row_ / factor_;
    auto& plate = page_.plates[channel_].ink;
    plate.resize((out_row + 1) * page_.width);
    for (std::size_t x = 0; x < page_.width; ++x) {
        // The last block is narrower when the width is no multiple of the factor: at width 10 and
        // factor 4, block 2 has 10 - 8 = 2 columns.
        const std::size_t block_columns = std::min(factor_, source_width_ - x * factor_);
        const std::size_t count = block_rows * block_columns;
        // Adding half the count rounds to nearest: a sum of 1000 over 16 pixels gives 1008 / 16 =
        // 63, where plain division gives 62.
        plate[out_row * page_.width + x] =
            static_cast<std::uint8_t>((sums_[x] + count / 2) / count);
    }
    // The next row of blocks, perhaps in another channel, adds to these same sums.
    std::fill(sums_.begin(), sums_.end(), 0);
}

// Planes follow one another, so finishing a plane's last row moves on to the next channel. Bytes
// beyond the last channel are left unread.
void PsdStreamReader::take_pixels(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty() && channel_ < channels_) {
        // A run never crosses the end of a source row, so the row bookkeeping below happens at
        // most once per pass.
        const std::size_t run = std::min(bytes.size(), source_width_ - column_);
        if (factor_ == 1) {
            // Nothing to average: each byte is a plate pixel, ink counted
            // upwards. The plate grows as it is read: its memory is written
            // once, while in the cache, rather than cleared first.
            auto& ink = page_.plates[channel_].ink;
            // The current size serves as the write position, so a row cut between two calls
            // continues where it stopped.
            const std::size_t at = ink.size();
            ink.resize(at + run);
            std::uint8_t* out = ink.data() + at;
            for (std::size_t index = 0; index < run; ++index) {
                out[index] = static_cast<std::uint8_t>(255U - bytes[index]);
            }
            column_ += run;
            bytes = bytes.subspan(run);
            if (column_ < source_width_) {
                continue;
            }
            column_ = 0;
            if (++row_ == source_height_) {
                row_ = 0;
                ++channel_;
            }
            continue;
        }
        // A block's worth of bytes at a time: one division per block, not per byte.
        for (std::size_t index = 0; index < run;) {
            const std::size_t column = column_ + index;
            const std::size_t block = column / factor_;
            // Stops at the end of the block, the row or the run, whichever is first. At factor 4
            // and width 10, a run of 5 from column 3 gives 1 byte to block 0 and 4 to block 1.
            const std::size_t take =
                std::min(std::min((block + 1) * factor_, source_width_) - column, run - index);
            std::uint32_t paper = 0;
            for (std::size_t at = index; at < index + take; ++at) {
                paper += bytes[at];
            }
            // 255 is no ink in the file; the plates count ink upwards.
            sums_[block] += static_cast<std::uint32_t>(take) * 255U - paper;
            index += take;
        }
        column_ += run;
        bytes = bytes.subspan(run);
        if (column_ < source_width_) {
            continue;
        }
        column_ = 0;
        // The second condition emits a last block with fewer rows: with 10 rows at factor 4,
        // output follows rows 3, 7 and 9.
        if (row_ % factor_ == factor_ - 1 || row_ + 1 == source_height_) {
            emit_row();
        }
        if (++row_ == source_height_) {
            row_ = 0;
            ++channel_;
        }
    }
}

// Each pass first consumes bytes for the current stage, then acts on the stage once it is
// complete. An error leaves the stage where it was, so `finish` refuses as well.
std::expected<void, std::string> PsdStreamReader::feed(std::span<const char> input) {
    auto bytes = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(input.data()),
                                               input.size());
    while (!bytes.empty()) {
        switch (stage_) {
        case Stage::pixels:
            take_pixels(bytes);
            if (channel_ == channels_) {
                stage_ = Stage::trailing;
            }
            return {};
        case Stage::trailing:
            return {};
        case Stage::mode_data:
        case Stage::layers: {
            // While skipping, `wanted_` counts down to zero and nothing is stored; in the
            // gathering stages it stays the full size that `pending_` must reach.
            const std::size_t skipped = std::min(wanted_, bytes.size());
            wanted_ -= skipped;
            bytes = bytes.subspan(skipped);
            break;
        }
        default: {
            const std::size_t taken = std::min(wanted_ - pending_.size(), bytes.size());
            pending_.insert(pending_.end(), bytes.begin(),
                            bytes.begin() + static_cast<std::ptrdiff_t>(taken));
            bytes = bytes.subspan(taken);
            break;
        }
        }
        if (stage_ != Stage::mode_data && stage_ != Stage::layers && pending_.size() < wanted_) {
            continue;
        }
        // A section of length zero passes here without consuming anything, on the next pass that
        // has a byte available.
        if ((stage_ == Stage::mode_data || stage_ == Stage::layers) && wanted_ > 0) {
            continue;
        }
        switch (stage_) {
        case Stage::header:
            if (auto header = take_header(); !header) {
                return header;
            }
            stage_ = Stage::mode_length;
            wanted_ = 4;
            break;
        case Stage::mode_length:
            wanted_ = big_endian(pending_);
            stage_ = Stage::mode_data;
            break;
        case Stage::mode_data:
            stage_ = Stage::resources_length;
            wanted_ = 4;
            break;
        case Stage::resources_length:
            wanted_ = big_endian(pending_);
            // This section is held in memory whole, so its declared length is bounded before any
            // of it is gathered. The skipped sections need no such bound.
            if (wanted_ > resources_limit) {
                return malformed();
            }
            stage_ = Stage::resources;
            break;
        case Stage::resources:
            take_resources();
            stage_ = Stage::layers_length;
            wanted_ = 4;
            break;
        case Stage::layers_length:
            wanted_ = big_endian(pending_);
            stage_ = Stage::layers;
            break;
        case Stage::layers:
            stage_ = Stage::compression;
            wanted_ = 2;
            break;
        case Stage::compression:
            if (big_endian(pending_) != 0) {
                return malformed();
            }
            stage_ = Stage::pixels;
            sums_.assign(page_.width, 0);
            // Plates are set up only now because their names and colours come from the resources,
            // which precede the pixels.
            page_.plates.resize(channels_);
            for (std::size_t index = 0; index < channels_; ++index) {
                auto& plate = page_.plates[index];
                plate.ink.clear();
                // Reserving the full plate keeps later growth from moving it, so the pages
                // prepared next are the ones the pixels are written to.
                plate.ink.reserve(page_.width * page_.height);
                prepare_pages(plate.ink.data(), plate.ink.capacity());
                if (index < process_plates) {
                    plate.name = process_names[index];
                    plate.cmyk[index] = 100.0;
                    continue;
                }
                const std::size_t spot = index - process_plates;
                plate.kind = PlateKind::spot;
                plate.name = spot < spot_names_.size() ? spot_names_[spot]
                                                       : "Spot " + std::to_string(spot + 1);
                // A spot without a stored colour keeps the plate's initial one.
                if (spot < spot_colors_.size()) {
                    plate.cmyk = spot_colors_[spot];
                }
            }
            break;
        default:
            break;
        }
        // Done after the stage has read its bytes, so that the next field is gathered from an
        // empty buffer.
        pending_.clear();
    }
    return {};
}

// A stream that ended early, even by one pixel, has not reached the trailing stage and is refused.
// The page is moved out, so this is to be called once, after the last piece.
std::expected<SeparatedPage, std::string> PsdStreamReader::finish() {
    if (stage_ != Stage::trailing) {
        return malformed();
    }
    return std::move(page_);
}

} // namespace veltrine::separations
