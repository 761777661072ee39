/*
 * Checks an owning buffer that is backed by whole 2 MiB huge pages, from allocation through moving
 * and shrinking to empty. The visible size is what was asked for, while the footprint is that size
 * rounded up to huge pages; both must change together when the buffer is moved from or cut down.
 */
#include <veltrine/support/large_buffer.hpp>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <utility>

namespace veltrine {
namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;

TEST(LargeBuffer, HandsOutTheSizeAskedOnWholeHugePages) {
    // The sizes sit around page borders: 1 byte takes one huge page, huge_page + 1 takes two, and
    // 3 * huge_page - 7 takes three.
    for (const std::size_t size : {std::size_t{1}, huge_page, huge_page + 1, 3 * huge_page - 7}) {
        auto buffer = LargeBuffer::allocate(size);
        ASSERT_TRUE(buffer.has_value());
        const auto bytes = buffer->bytes();
        ASSERT_EQ(bytes.size(), size);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes.data()) % huge_page, 0U);
        EXPECT_EQ(buffer->footprint() % huge_page, 0U);
        EXPECT_GE(buffer->footprint(), size);
        EXPECT_LT(buffer->footprint() - size, huge_page);
        // Zero until written, and writable to its last byte.
        EXPECT_EQ(bytes.front(), 0);
        EXPECT_EQ(bytes.back(), 0);
        bytes.front() = 1;
        bytes.back() = 2;

        LargeBuffer moved = std::move(*buffer);
        EXPECT_TRUE(buffer->bytes().empty());
        EXPECT_EQ(buffer->footprint(), 0U);
        EXPECT_EQ(moved.bytes().back(), 2);
    }
}

TEST(LargeBuffer, NothingAskedIsNothingHeldAndTooMuchIsAnError) {
    const auto none = LargeBuffer::allocate(0);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->bytes().empty());
    EXPECT_EQ(none->footprint(), 0U);
    // Rounding this size up to a whole huge page would overflow size_t, so it must end in ENOMEM
    // and not in a small allocation.
    const auto huge = LargeBuffer::allocate(SIZE_MAX - 1);
    ASSERT_FALSE(huge.has_value());
    EXPECT_EQ(huge.error(), ENOMEM);
}

TEST(LargeBuffer, MadeReadyItIsStillZeroAndKeepsWhatItIsToldTo) {
    auto buffer = LargeBuffer::allocate(3 * huge_page);
    ASSERT_TRUE(buffer.has_value());
    buffer->make_ready();
    const auto bytes = buffer->bytes();
    EXPECT_EQ(bytes[huge_page + 17], 0);
    bytes[10] = 7;
    bytes[huge_page + 1] = 8;

    // More than it holds changes nothing.
    EXPECT_FALSE(buffer->keep_first(3 * huge_page + 1));
    EXPECT_EQ(buffer->bytes().size(), 3 * huge_page);
    EXPECT_EQ(buffer->footprint(), 3 * huge_page);

    // Less keeps the bytes and gives back the whole huge pages past them.
    ASSERT_TRUE(buffer->keep_first(huge_page + 2));
    EXPECT_EQ(buffer->bytes().size(), huge_page + 2);
    EXPECT_EQ(buffer->footprint(), 2 * huge_page);
    EXPECT_EQ(buffer->bytes()[10], 7);
    EXPECT_EQ(buffer->bytes()[huge_page + 1], 8);
    buffer->bytes().back() = 9;

    ASSERT_TRUE(buffer->keep_first(0));
    EXPECT_TRUE(buffer->bytes().empty());
    EXPECT_EQ(buffer->footprint(), 0U);
    // Making an empty buffer ready must be harmless.
    buffer->make_ready();
}

} // namespace
} // namespace veltrine
