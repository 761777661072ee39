#include "pack_bits.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace veltrine::commands {

namespace {

constexpr std::size_t longest_run = 128;

// How many of the `available` bytes from `from` on repeat its first, at
// most 128; eight at a time, since most of a plate is long runs.
std::size_t run_length(const std::uint8_t* from, std::size_t available) {
    const std::size_t limit = std::min(available, longest_run);
    const std::uint64_t pattern = from[0] * std::uint64_t{0x0101010101010101};
    std::size_t run = 1;
    while (run + sizeof(std::uint64_t) <= limit) {
        std::uint64_t word = 0;
        std::memcpy(&word, from + run, sizeof word);
        if (const std::uint64_t differs = word ^ pattern; differs != 0) {
            const int same_bytes =
                (std::endian::native == std::endian::little ? std::countr_zero(differs)
                                                            : std::countl_zero(differs)) /
                8;
            return run + static_cast<std::size_t>(same_bytes);
        }
        run += sizeof(std::uint64_t);
    }
    while (run < limit && from[run] == from[0]) {
        ++run;
    }
    return run;
}

} // namespace

void append_pack_bits(std::string& packed, std::span<const std::uint8_t> bytes, std::uint8_t flip) {
    std::size_t at = 0;
    std::size_t literal_start = 0;
    const auto flush_literals = [&](std::size_t end) {
        while (literal_start < end) {
            const std::size_t count = std::min(longest_run, end - literal_start);
            packed.push_back(static_cast<char>(count - 1));
            for (std::size_t index = literal_start; index < literal_start + count; ++index) {
                packed.push_back(static_cast<char>(bytes[index] ^ flip));
            }
            literal_start += count;
        }
    };
    while (at < bytes.size()) {
        const std::size_t run = run_length(bytes.data() + at, bytes.size() - at);
        // A run of two inside literals costs as much as copying it.
        if (run >= 3 || (run == 2 && literal_start == at)) {
            flush_literals(at);
            packed.push_back(static_cast<char>(257 - run));
            packed.push_back(static_cast<char>(bytes[at] ^ flip));
            at += run;
            literal_start = at;
        } else {
            at += run;
        }
    }
    flush_literals(bytes.size());
}

std::string pack_bits(std::span<const std::uint8_t> bytes, std::uint8_t flip) {
    std::string packed;
    packed.reserve(bytes.size() / 8 + 16);
    append_pack_bits(packed, bytes, flip);
    return packed;
}

} // namespace veltrine::commands
