#include "pack_bits.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace veltrine::commands {
namespace {

// PackBits read back as TIFF readers do; fails the test on a malformed sequence.
std::vector<std::uint8_t> unpack(const std::string& packed) {
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
    while (at < packed.size()) {
        const auto header = static_cast<std::uint8_t>(packed[at++]);
        EXPECT_NE(header, 128) << "at " << at - 1;
        if (header < 128) {
            EXPECT_LE(at + header + 1, packed.size());
            for (std::size_t copied = 0; copied <= header && at < packed.size(); ++copied) {
                bytes.push_back(static_cast<std::uint8_t>(packed[at++]));
            }
        } else if (at < packed.size()) {
            bytes.insert(bytes.end(), 257 - header, static_cast<std::uint8_t>(packed[at++]));
        }
    }
    return bytes;
}

std::vector<std::uint8_t> repeated(std::size_t count, std::uint8_t value) {
    return std::vector<std::uint8_t>(count, value);
}

TEST(PackBits, RunsAndLiteralsComeBackAsTheyWere) {
    std::vector<std::uint8_t> alternating;
    for (int index = 0; index < 300; ++index) {
        alternating.push_back(static_cast<std::uint8_t>(index % 2 == 0 ? 0 : 255));
    }
    std::vector<std::uint8_t> mixed{7, 7, 7, 7, 7, 1, 2, 2, 3, 4, 4, 4, 5};
    mixed.resize(mixed.size() + 400, 0);
    const struct {
        const char* label;
        std::vector<std::uint8_t> bytes;
        std::size_t packed_size;
    } cases[] = {
        {"nothing", {}, 0},
        {"one byte", {9}, 2},
        {"a pair", {9, 9}, 2},
        {"a run of 128", repeated(128, 255), 2},
        {"a run of 129: 128 and a single", repeated(129, 255), 4},
        {"a paper white plate row", repeated(1240, 0), 20},
        {"300 bytes with no run: literals of 128, 128 and 44", alternating, 303},
        {"runs, literals and a pair among them", mixed, 2 + (1 + 4) + 2 + (1 + 1) + 4 * 2},
    };
    for (const auto& c : cases) {
        const std::string packed = pack_bits(c.bytes);
        EXPECT_EQ(unpack(packed), c.bytes) << c.label;
        EXPECT_EQ(packed.size(), c.packed_size) << c.label;
        // A film packed as ink: every byte turned over, the runs the same.
        std::vector<std::uint8_t> turned(c.bytes);
        for (auto& value : turned) {
            value = static_cast<std::uint8_t>(255 - value);
        }
        const std::string flipped = pack_bits(c.bytes, 0xFF);
        EXPECT_EQ(unpack(flipped), turned) << c.label;
        EXPECT_EQ(flipped.size(), c.packed_size) << c.label;
    }
}

TEST(PackBits, NoiseGrowsByAtMostOneByteIn128) {
    std::mt19937 random(27);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> noise(100000);
    for (auto& value : noise) {
        value = static_cast<std::uint8_t>(byte(random));
    }
    const std::string packed = pack_bits(noise);
    EXPECT_EQ(unpack(packed), noise);
    EXPECT_LE(packed.size(), noise.size() + (noise.size() + 127) / 128);
}

// Runs are found a word at a time: a run that ends at any place within a
// word, from any start, packs as a byte-by-byte search packs it.
TEST(PackBits, RunsEndAnywhereInAWord) {
    // The byte-by-byte search: a run of three or more, or a pair outside
    // literals, is a run; everything else is copied.
    const auto reference_size = [](const std::vector<std::uint8_t>& bytes) {
        std::size_t size = 0;
        std::size_t literals = 0;
        const auto flush = [&] {
            size += literals + (literals + 127) / 128;
            literals = 0;
        };
        for (std::size_t at = 0; at < bytes.size();) {
            std::size_t run = 1;
            while (at + run < bytes.size() && run < 128 && bytes[at + run] == bytes[at]) {
                ++run;
            }
            if (run >= 3 || (run == 2 && literals == 0)) {
                flush();
                size += 2;
            } else {
                literals += run;
            }
            at += run;
        }
        flush();
        return size;
    };
    for (std::size_t lead = 0; lead < 9; ++lead) {
        for (std::size_t run = 1; run <= 140; ++run) {
            std::vector<std::uint8_t> bytes;
            for (std::size_t index = 0; index < lead; ++index) {
                bytes.push_back(static_cast<std::uint8_t>(10 + index));
            }
            bytes.insert(bytes.end(), run, 0xAA);
            bytes.push_back(0xAB); // differs from the run in its lowest bit only
            bytes.push_back(0x2A);
            const std::string packed = pack_bits(bytes, 0xFF);
            std::vector<std::uint8_t> turned(bytes);
            for (auto& value : turned) {
                value = static_cast<std::uint8_t>(value ^ 0xFF);
            }
            EXPECT_EQ(unpack(packed), turned) << "lead " << lead << ", run " << run;
            EXPECT_EQ(packed.size(), reference_size(bytes)) << "lead " << lead << ", run " << run;
        }
    }
    // Appended, a sequence follows what is there already.
    std::string packed = "x";
    append_pack_bits(packed, repeated(10, 3));
    EXPECT_EQ(packed, std::string("x") + static_cast<char>(257 - 10) + '\x03');
}

} // namespace
} // namespace veltrine::commands
