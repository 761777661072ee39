// Memory of its own for a large image that is filled once and then read:
// mapped apart from the heap and handed back whole when it goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <utility>

namespace veltrine {

// Frees its memory when it goes; moves, never copies.
class LargeBuffer {
public:
    LargeBuffer() = default;
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;
    LargeBuffer(LargeBuffer&& other) noexcept
        : mapping_(std::exchange(other.mapping_, {})), bytes_(std::exchange(other.bytes_, {})),
          footprint_(std::exchange(other.footprint_, 0)) {}
    LargeBuffer& operator=(LargeBuffer&& other) noexcept;
    ~LargeBuffer();

    [[nodiscard]] std::span<std::uint8_t> bytes() noexcept { return bytes_; }
    [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept { return bytes_; }
    // The memory it can come to hold once written: its bytes rounded up to
    // whole huge pages, which are made ready whole.
    [[nodiscard]] std::size_t footprint() const noexcept { return footprint_; }

    // `size` bytes, zero until written. The memory is asked for in huge
    // pages where the system has them: a plate of megabytes is then made
    // ready in a few faults rather than one for every small page, which is
    // most of the cost of filling it on a virtual machine. A failure gives
    // the errno.
    static std::expected<LargeBuffer, int> allocate(std::size_t size);

    // Makes all of its memory ready now rather than at first touch, so that
    // the cost can be paid on another thread before the bytes come.
    void make_ready() noexcept;

    // Hands out only the first `size` bytes and gives back the whole huge
    // pages past them; false, changing nothing, when it holds fewer.
    bool keep_first(std::size_t size) noexcept;

private:
    LargeBuffer(std::span<std::uint8_t> mapping, std::span<std::uint8_t> bytes,
                std::size_t footprint)
        : mapping_(mapping), bytes_(bytes), footprint_(footprint) {}

    std::span<std::uint8_t> mapping_; // the whole mapping, alignment included
    std::span<std::uint8_t> bytes_;   // the part handed out
    std::size_t footprint_ = 0;
};

} // namespace veltrine
