/*
 * Checks how a mask of marked pixels is turned into a short list of rectangles. Each test paints a
 * Mask and passes its pixels to mask_regions with a cell size and the smallest area to keep, both
 * in pixels. The rectangles come back in pixels too, with a flag that tells whether the list was
 * cut short.
 */
#include "figures/ink_regions.hpp"

#include <gtest/gtest.h>

namespace veltrine::separations {
namespace {

// One byte per pixel, row after row. fill leaves out x1 and y1, as PixelRect does, and its corners
// must lie within the mask.
struct Mask {
    std::size_t width;
    std::size_t height;
    std::vector<std::uint8_t> bits;

    Mask(std::size_t w, std::size_t h) : width(w), height(h), bits(w * h, 0) {}
    void fill(std::size_t x0, std::size_t y0, std::size_t x1, std::size_t y1) {
        for (std::size_t y = y0; y < y1; ++y) {
            for (std::size_t x = x0; x < x1; ++x) {
                bits[y * width + x] = 1;
            }
        }
    }
};

bool same(const PixelRect& a, const PixelRect& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

TEST(InkRegions, ASquareOffTheCellGridComesBackExactly) {
    Mask mask(40, 30);
    // No edge is a multiple of 6: the cells touched span 6 to 24 across and 0 to 24 down, so the
    // result must be tightened to the pixels.
    mask.fill(7, 5, 23, 19);
    const auto regions = mask_regions(mask.bits, mask.width, mask.height, 6, 1);
    ASSERT_EQ(regions.rectangles.size(), 1U);
    EXPECT_TRUE(same(regions.rectangles[0], PixelRect{7, 5, 23, 19}));
    EXPECT_FALSE(regions.truncated);
}

TEST(InkRegions, AnLShapeBecomesRectanglesCoveringOnlyItsCells) {
    Mask mask(24, 24);
    mask.fill(0, 0, 24, 6); // the bar
    mask.fill(0, 6, 6, 24); // the stem
    const auto regions = mask_regions(mask.bits, mask.width, mask.height, 6, 1);
    ASSERT_EQ(regions.rectangles.size(), 2U);
    std::size_t covered = 0;
    for (const auto& rect : regions.rectangles) {
        covered += rect.area();
    }
    // 144 + 108 = 252 pixels; one box around the whole shape would cover 576.
    EXPECT_EQ(covered, 24U * 6U + 6U * 18U);
}

TEST(InkRegions, AreasBelowTheMinimumAreDroppedAndSeparateAreasKept) {
    Mask mask(60, 20);
    mask.fill(1, 1, 3, 3);    // 4 pixels: too small
    mask.fill(20, 2, 30, 12); // 100 pixels
    mask.fill(45, 5, 55, 10); // 50 pixels
    const auto regions = mask_regions(mask.bits, mask.width, mask.height, 4, 10);
    ASSERT_EQ(regions.rectangles.size(), 2U);
    // The largest first.
    EXPECT_TRUE(same(regions.rectangles[0], PixelRect{20, 2, 30, 12}));
    EXPECT_TRUE(same(regions.rectangles[1], PixelRect{45, 5, 55, 10}));
}

TEST(InkRegions, AnEmptyMaskHasNoRegions) {
    Mask mask(10, 10);
    EXPECT_TRUE(mask_regions(mask.bits, mask.width, mask.height, 3, 1).rectangles.empty());
}

TEST(InkRegions, AScatterOfDotsIsCutShortAndSaysSo) {
    // 40 × 40 = 1600 dots, too far apart to join and none below the minimum of 1, so only the cap
    // of 256 rectangles shortens the list.
    Mask mask(400, 400);
    for (std::size_t y = 0; y < 400; y += 10) {
        for (std::size_t x = 0; x < 400; x += 10) {
            mask.fill(x, y, x + 2, y + 2);
        }
    }
    const auto regions = mask_regions(mask.bits, mask.width, mask.height, 3, 1);
    EXPECT_TRUE(regions.truncated);
    EXPECT_EQ(regions.rectangles.size(), 256U);
}

} // namespace
} // namespace veltrine::separations
