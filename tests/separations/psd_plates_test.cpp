/*
 * Builds small PSD images in memory and checks the page of plates read back from them. An ink
 * function gives the value of each pixel; psd() lays out the bytes, plates_of() hands them to
 * psd_plates() together with their owner, and the tests compare names, colours and film values
 * with the same formula. The refusal tests damage single bytes at fixed offsets, so they depend on
 * the exact layout psd() writes. The last test goes through read_plates() and a memory file
 * instead, with buffers of several sizes.
 */
#include "ghostscript/render_files.hpp"
#include "psd/psd_plates.hpp"

#include <veltrine/support/large_buffer.hpp>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace veltrine::separations {
namespace {

void put16(std::string& out, unsigned value) {
    // PSD numbers are big-endian, so the high byte goes first: 0x03EE is written as 03 EE.
    out.push_back(static_cast<char>((value >> 8) & 0xff));
    out.push_back(static_cast<char>(value & 0xff));
}

void put32(std::string& out, std::uint32_t value) {
    // The high half goes first, which keeps all four bytes big-endian.
    put16(out, value >> 16);
    put16(out, value & 0xffff);
}

using Spot = std::pair<std::string, std::array<unsigned, 4>>;

// An uncompressed 8-bit CMYK document as Ghostscript's psdcmyk writes it:
// spot names and display colours as image resources, planes one after the
// other, 255 meaning no ink. `ink(channel, x, y)` gives each pixel's ink.
template <typename Ink>
std::string psd(std::size_t width, std::size_t height, const std::vector<Spot>& spots, Ink ink) {
    // The four process planes come first, then one plane for each spot, in the order of the list.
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
        // The length goes in a single byte before the text, so a name here must be at most 255
        // bytes long.
        names.push_back(static_cast<char>(name.size()));
        names += name;
        put16(colours, 2);
        for (const unsigned value : cmyk) {
            // Display colours are stored inverted like the pixels: 58982, 90 % of 65535, is
            // written as 6553.
            put16(colours, 65535 - value);
        }
        put16(colours, 0);
        // The explicit length keeps the zero byte, at which a plain C string would end. It
        // completes a record of 14 bytes: 2 + 4 × 2 + 2 + 2.
        colours += std::string("\x02\x00", 2);
    }
    std::string resources;
    for (const auto& [id, data] : {std::pair{0x03EEU, names}, std::pair{0x03EFU, colours}}) {
        resources += "8BIM";
        put16(resources, id);
        put16(resources, 0); // an empty name, padded
        put32(resources, static_cast<std::uint32_t>(data.size()));
        resources += data;
        // Resource data is padded to an even length, but the size written above leaves the pad
        // out. "Gold" gives 5 bytes, a length and four letters, and takes up 6.
        if (data.size() % 2 != 0) {
            resources.push_back('\0');
        }
    }
    // The section's length can be written only now, as it counts the headers and pads of both
    // resources.
    put32(out, static_cast<std::uint32_t>(resources.size()));
    out += resources;
    put32(out, 0); // no layers
    put16(out, 0); // raw
    // The channel is the outer loop because the planes lie one after the other; the pixels of
    // different inks are not interleaved.
    for (std::size_t c = 0; c < channels; ++c) {
        for (std::size_t y = 0; y < height; ++y) {
            for (std::size_t x = 0; x < width; ++x) {
                out.push_back(static_cast<char>(255 - ink(c, x, y)));
            }
        }
    }
    return out;
}

// The image is kept by the page it gives, as a mapped file is.
std::expected<SeparatedPage, std::string> plates_of(const std::string& data,
                                                    std::size_t pixel_limit = 1'000'000) {
    auto image = std::make_shared<const std::string>(data);
    // The span must point into the shared copy, not into `data`, so that the owner passed beside
    // it keeps these very bytes alive.
    const auto bytes = std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(image->data()), image->size());
    return psd_plates(image, bytes, pixel_limit);
}

TEST(PsdPlates, ReadsProcessAndSpotPlatesAsFilms) {
    const auto data =
        psd(5, 3, {{"PANTONE 185 C", {0, 58982, 52428, 0}}, {"Varnish", {0, 0, 0, 0}}},
            [](std::size_t c, std::size_t x, std::size_t y) {
                // Each of channel, column and row has its own weight, so a mixed-up plane or
                // swapped axes would give other values.
                return static_cast<unsigned>((c * 40 + x * 7 + y * 3) % 256);
            });
    auto page = plates_of(data);
    ASSERT_TRUE(page.has_value()) << page.error();
    EXPECT_EQ(page->width, 5U);
    EXPECT_EQ(page->height, 3U);
    ASSERT_EQ(page->plates.size(), 6U);
    EXPECT_EQ(page->plates[0].name, "Cyan");
    EXPECT_EQ(page->plates[3].name, "Black");
    EXPECT_EQ(page->plates[3].cmyk, (std::array<double, 4>{0, 0, 0, 100}));
    EXPECT_EQ(page->plates[4].name, "PANTONE 185 C");
    EXPECT_EQ(page->plates[4].kind, PlateKind::spot);
    // 58982 / 65535 is 90.0008 %, and 52428 / 65535 is exactly 80 %; the tolerance takes in the
    // 16-bit rounding.
    EXPECT_NEAR(page->plates[4].cmyk[1], 90.0, 0.01);
    EXPECT_NEAR(page->plates[4].cmyk[2], 80.0, 0.01);
    EXPECT_EQ(page->plates[5].name, "Varnish");
    for (std::size_t c = 0; c < 6; ++c) {
        ASSERT_EQ(page->plates[c].film.size(), 15U);
        // Index 14 is the last pixel of the 5 × 3 plane: row 2, column 4. On plane 5 it holds 200
        // + 28 + 6 = 234.
        EXPECT_EQ(page->plates[c].ink_at(2 * 5 + 4), (c * 40 + 4 * 7 + 2 * 3) % 256);
    }
    // The plates stay readable for as long as a copy of the page is kept.
    const SeparatedPage copy = *page;
    *page = SeparatedPage{};
    EXPECT_EQ(copy.plates[5].ink_at(2 * 5 + 4), (5 * 40 + 4 * 7 + 2 * 3) % 256);
}

TEST(PsdPlates, SpotsWithoutNamesGoByNumber) {
    auto data = psd(2, 2, {{"Gold", {0, 0, 0, 0}}},
                    [](std::size_t, std::size_t, std::size_t) { return 0U; });
    // The resources' length covers nothing: no names, no colours.
    const std::size_t resources_length_at = 26 + 4;
    // Two resource headers of 12 bytes, "Gold" with its length byte padded to 6, and one colour
    // record of 14: 44 bytes in all.
    const std::size_t resources_length = 2 * 12 + 6 + 14;
    // The data goes together with its length; with one left behind, the sections after it would be
    // read from the wrong place.
    data.erase(resources_length_at + 4, resources_length);
    data.replace(resources_length_at, 4, std::string(4, '\0'));
    const auto page = plates_of(data);
    ASSERT_TRUE(page.has_value()) << page.error();
    ASSERT_EQ(page->plates.size(), 5U);
    // The header still counts five channels, so the fifth plate exists without a name. Numbering
    // starts at 1 after the process plates.
    EXPECT_EQ(page->plates[4].name, "Spot 1");
    EXPECT_EQ(page->plates[4].kind, PlateKind::spot);
}

TEST(PsdPlates, RefusesWhatIsNotAWholeRawCmykImage) {
    const auto good = psd(4, 4, {}, [](std::size_t, std::size_t, std::size_t) { return 0U; });
    std::string rgb = good;
    // Offset 25 is the low byte of the colour mode, the last field of the 26-byte header; 3 is
    // RGB.
    rgb[25] = 3;
    std::string compressed = good;
    // Steps back over the 4 × 16 pixel bytes to the low byte of the compression field.
    compressed[compressed.size() - 4 * 16 - 1] = 1;
    std::string sixteen_bits = good;
    // Offset 23 is the low byte of the bit depth.
    sixteen_bits[23] = 16;
    std::string huge_section = good;
    huge_section[26] = '\x7f'; // colour mode data longer than the image
    // The last two are cut short: one lacks its final pixel, the other the final byte of the
    // header.
    for (const auto& data : {std::string("%PDF-1.7"), rgb, compressed, sixteen_bits, huge_section,
                             good.substr(0, good.size() - 1), good.substr(0, 25)}) {
        const auto page = plates_of(data);
        ASSERT_FALSE(page.has_value());
        EXPECT_EQ(page.error(),
                  "The renderer's output is not the separations image that was asked for.");
    }
    // The undamaged image passes, so each refusal above comes from its own damage.
    EXPECT_TRUE(plates_of(good).has_value());
}

TEST(PsdPlates, RefusesAPagePastThePixelLimit) {
    const auto data = psd(40, 30, {}, [](std::size_t, std::size_t, std::size_t) { return 0U; });
    // 40 × 30 is 1200 pixels: one more than this limit, and just within the one below.
    const auto refused = plates_of(data, 1199);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "The page would need more pixels than a render may have.");
    EXPECT_TRUE(plates_of(data, 1200).has_value());
}

// Whatever memory was made ready for it, the image reads the same, and the
// page holds no more than the image's own huge pages.
TEST(ReadPlates, ReadsTheSameIntoMemoryMadeReadyOrNot) {
    constexpr std::size_t huge_page = std::size_t{2} << 20;
    const auto data = psd(1500, 800, {{"Gold", {0, 20000, 60000, 0}}},
                          [](std::size_t c, std::size_t x, std::size_t y) {
                              return static_cast<unsigned>((c * 31 + x + y * 5) % 256);
                          });
    ASSERT_GT(data.size(), 2 * huge_page);
    auto image = memory_file("plates", data, "test image");
    ASSERT_TRUE(image.has_value()) << image.error();
    // No memory, too little, one byte short, an exact fit, and more than is needed.
    for (const std::size_t prepared_size :
         {std::size_t{0}, huge_page, data.size() - 1, data.size(), 4 * huge_page + 5}) {
        SCOPED_TRACE(prepared_size);
        auto prepared = LargeBuffer::allocate(prepared_size);
        ASSERT_TRUE(prepared.has_value());
        prepared->make_ready();
        const auto page = read_plates(image->get(), 10'000'000, std::move(*prepared));
        ASSERT_TRUE(page.has_value()) << page.error();
        ASSERT_EQ(page->plates.size(), 5U);
        EXPECT_EQ(page->plates[4].name, "Gold");
        // The very last byte of the image: 124 + 1499 + 3995 = 5618, which leaves 242.
        EXPECT_EQ(page->plates[4].ink_at(799 * 1500 + 1499), (4 * 31 + 1499 + 799 * 5) % 256);
        EXPECT_EQ(page->plates[0].ink_at(0), 0U);
        // 6,000,000 pixel bytes and a short header fit in three pages of 2 MiB, 6,291,456 bytes,
        // even when more was prepared.
        EXPECT_EQ(page->storage_bytes, 3 * huge_page);
    }
}

} // namespace
} // namespace veltrine::separations
