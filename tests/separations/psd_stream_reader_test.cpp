/*
 * Feeds PSD images to a stream reader in pieces and checks the plates it gathers. psd() builds the
 * bytes from an ink function, and read_in_pieces() cuts them up, passes them to feed() in order
 * and takes the page from finish(). The tests vary the piece size, the factor by which pixels are
 * averaged down, and the pixel limit. Expected values are worked out from the ink function, and
 * the refusal cases rely on the byte offsets psd() produces.
 */
#include "psd/psd_stream_reader.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace veltrine::separations {
namespace {

void put16(std::string& out, unsigned value) {
    // Written byte by byte, so the result is big-endian whatever the machine's own order.
    out.push_back(static_cast<char>((value >> 8) & 0xff));
    out.push_back(static_cast<char>(value & 0xff));
}

void put32(std::string& out, std::uint32_t value) {
    put16(out, value >> 16);
    put16(out, value & 0xffff);
}

using Spot = std::pair<std::string, std::array<unsigned, 4>>;

// An uncompressed 8-bit CMYK document as Ghostscript's psdcmyk writes it:
// spot names and display colours as image resources, planes one after the
// other, 255 meaning no ink. `ink(channel, x, y)` gives each pixel's ink.
template <typename Ink>
std::string psd(std::size_t width, std::size_t height, const std::vector<Spot>& spots, Ink ink) {
    const std::size_t channels = 4 + spots.size();
    std::string out = "8BPS";
    put16(out, 1);
    out.append(6, '\0');
    put16(out, static_cast<unsigned>(channels));
    put32(out, static_cast<std::uint32_t>(height));
    put32(out, static_cast<std::uint32_t>(width));
    put16(out, 8);
    put16(out, 4);
    put32(out, 0); // no colour mode data
    std::string names;
    std::string colours;
    for (const auto& [name, cmyk] : spots) {
        // One length byte and then the text, with no terminator.
        names.push_back(static_cast<char>(name.size()));
        names += name;
        put16(colours, 2);
        for (const unsigned value : cmyk) {
            // Full ink is stored as 0 and no ink as 65535, the same sense as the pixels.
            put16(colours, 65535 - value);
        }
        put16(colours, 0);
        colours += std::string("\x02\x00", 2);
    }
    std::string resources;
    for (const auto& [id, data] : {std::pair{0x03EEU, names}, std::pair{0x03EFU, colours}}) {
        resources += "8BIM";
        put16(resources, id);
        put16(resources, 0); // an empty name, padded
        put32(resources, static_cast<std::uint32_t>(data.size()));
        resources += data;
        // The pad byte keeps the next "8BIM" at an even offset and is not part of the size written
        // above.
        if (data.size() % 2 != 0) {
            resources.push_back('\0');
        }
    }
    put32(out, static_cast<std::uint32_t>(resources.size()));
    out += resources;
    put32(out, 0); // no layers
    put16(out, 0); // raw
    for (std::size_t c = 0; c < channels; ++c) {
        for (std::size_t y = 0; y < height; ++y) {
            for (std::size_t x = 0; x < width; ++x) {
                // The reader has to turn this round again: ink 234 is stored as 21.
                out.push_back(static_cast<char>(255 - ink(c, x, y)));
            }
        }
    }
    return out;
}

std::expected<SeparatedPage, std::string> read_in_pieces(const std::string& data, std::size_t piece,
                                                         std::size_t factor,
                                                         std::size_t pixel_limit = 1'000'000) {
    PsdStreamReader reader(factor, pixel_limit);
    // `piece` must be above zero, or the loop would never advance. The last piece is whatever
    // remains.
    for (std::size_t at = 0; at < data.size(); at += piece) {
        const auto part =
            std::span<const char>(data).subspan(at, std::min(piece, data.size() - at));
        // The first refusal ends the reading; nothing more is fed and finish() is not called.
        if (auto fed = reader.feed(part); !fed) {
            return std::unexpected(fed.error());
        }
    }
    // No single piece tells the reader that the data has ended, so a missing tail can show only
    // here.
    return reader.finish();
}

TEST(PsdStreamReader, ReadsProcessAndSpotPlatesWhateverThePieces) {
    const auto data =
        psd(5, 3, {{"PANTONE 185 C", {0, 58982, 52428, 0}}, {"Varnish", {0, 0, 0, 0}}},
            [](std::size_t c, std::size_t x, std::size_t y) {
                return static_cast<unsigned>((c * 40 + x * 7 + y * 3) % 256);
            });
    // Pieces of one byte split every multi-byte field, pieces of seven fall across field borders,
    // and 4096 holds the whole image at once.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        const auto page = read_in_pieces(data, piece, 1);
        ASSERT_TRUE(page.has_value()) << page.error();
        EXPECT_EQ(page->width, 5U);
        EXPECT_EQ(page->height, 3U);
        ASSERT_EQ(page->plates.size(), 6U);
        EXPECT_EQ(page->plates[0].name, "Cyan");
        EXPECT_EQ(page->plates[3].name, "Black");
        EXPECT_EQ(page->plates[3].cmyk, (std::array<double, 4>{0, 0, 0, 100}));
        EXPECT_EQ(page->plates[4].name, "PANTONE 185 C");
        EXPECT_EQ(page->plates[4].kind, PlateKind::spot);
        EXPECT_NEAR(page->plates[4].cmyk[1], 90.0, 0.01);
        EXPECT_NEAR(page->plates[4].cmyk[2], 80.0, 0.01);
        EXPECT_EQ(page->plates[5].name, "Varnish");
        // The last pixel of the last plane, 200 + 28 + 6 = 234; a byte lost or read twice between
        // pieces would shift it.
        EXPECT_EQ(page->plates[5].ink[2 * 5 + 4], (5 * 40 + 4 * 7 + 2 * 3) % 256);
    }
}

TEST(PsdStreamReader, AveragesBlocksDownIncludingPartialEdgeBlocks) {
    // 5 × 3 pixels by 2: blocks of 4, 2 (right edge), 2 (bottom edge) and 1.
    const auto data = psd(5, 3, {}, [](std::size_t c, std::size_t x, std::size_t y) -> unsigned {
        // A chequerboard on cyan alone: full ink where x + y is even.
        return c == 0 && (x + y) % 2 == 0 ? 255 : 0;
    });
    const auto page = read_in_pieces(data, 64, 2);
    ASSERT_TRUE(page.has_value()) << page.error();
    // Sizes round up, so the odd column and row still get pixels: 5 / 2 gives 3 and 3 / 2 gives 2.
    EXPECT_EQ(page->width, 3U);
    EXPECT_EQ(page->height, 2U);
    const auto& cyan = page->plates[0].ink;
    EXPECT_EQ(cyan[0], 128);     // half the block inked (127.5 rounds up)
    // The sum is divided by the pixels the block really has: 255 / 2 gives 128, where dividing by
    // four would give 64.
    EXPECT_EQ(cyan[2], 128);     // x = 4, rows 0–1: one of two
    EXPECT_EQ(cyan[3 + 0], 128); // row 2, x 0–1: one of two
    // Index 5 is column 2 of row 1 in the reduced plane, which is three pixels wide.
    EXPECT_EQ(cyan[3 + 2], 255); // the corner pixel (4, 2), inked alone
    EXPECT_EQ(page->plates[1].ink[0], 0);
}

TEST(PsdStreamReader, RefusesWhatIsNotAWholeRawCmykImage) {
    const auto good = psd(4, 4, {}, [](std::size_t, std::size_t, std::size_t) { return 0U; });
    std::string rgb = good;
    rgb[25] = 3;
    std::string compressed = good;
    // The low byte of the compression field, just before the 64 pixel bytes.
    compressed[compressed.size() - 4 * 16 - 1] = 1;
    for (const auto& data :
         {std::string("%PDF-1.7"), rgb, compressed, good.substr(0, good.size() - 1)}) {
        EXPECT_FALSE(read_in_pieces(data, 100, 1).has_value());
    }
    EXPECT_TRUE(read_in_pieces(good, 100, 1).has_value());
}

TEST(PsdStreamReader, RefusesAPagePastThePixelLimitFromItsHeader) {
    const auto data = psd(40, 30, {}, [](std::size_t, std::size_t, std::size_t) { return 0U; });
    // The limit counts pixels after averaging: 40 × 30 by 2 is 20 × 15 = 300, one more than 299.
    PsdStreamReader reader(2, 299);
    // The first 26 bytes are the whole header, so the refusal comes before any pixel has arrived.
    EXPECT_FALSE(reader.feed(std::span<const char>(data).first(26)).has_value());
    EXPECT_TRUE(reader.over_pixel_limit());
    EXPECT_TRUE(read_in_pieces(data, 26, 2, 300).has_value());
}

} // namespace
} // namespace veltrine::separations
