#include <veltrine/support/large_buffer.hpp>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <utility>

namespace veltrine {
namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;

TEST(LargeBuffer, HandsOutTheSizeAskedOnWholeHugePages) {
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
    const auto huge = LargeBuffer::allocate(SIZE_MAX - 1);
    ASSERT_FALSE(huge.has_value());
    EXPECT_EQ(huge.error(), ENOMEM);
}

} // namespace
} // namespace veltrine
