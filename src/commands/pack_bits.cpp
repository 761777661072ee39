#include "pack_bits.hpp"

#include <algorithm>

namespace veltrine::commands {

namespace {

constexpr std::size_t longest_run = 128;

} // namespace

std::string pack_bits(std::span<const std::uint8_t> bytes, std::uint8_t flip) {
    std::string packed;
    packed.reserve(bytes.size() / 8 + 16);
    std::size_t at = 0;
    std::size_t literal_start = 0;
    const auto flush_literals = [&](std::size_t end) {
        while (literal_start < end) {
            const std::size_t count = std::min(longest_run, end - literal_start);
            packed.push_back(static_cast<char>(count - 1));
            const std::size_t from = packed.size();
            packed.append(reinterpret_cast<const char*>(bytes.data() + literal_start), count);
            if (flip != 0) {
                for (std::size_t at_byte = from; at_byte < packed.size(); ++at_byte) {
                    packed[at_byte] = static_cast<char>(packed[at_byte] ^ flip);
                }
            }
            literal_start += count;
        }
    };
    while (at < bytes.size()) {
        std::size_t run = 1;
        while (at + run < bytes.size() && run < longest_run && bytes[at + run] == bytes[at]) {
            ++run;
        }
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
    return packed;
}

} // namespace veltrine::commands
