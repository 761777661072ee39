/*
 * Checks the mapping between user space, in points with y upwards, and the pixels of a turned
 * render, with y downwards. The parameterised test sends one rectangle through to_pixels and back
 * at each quarter turn; the last test covers clipping and the size of a pixel.
 */
#include "figures/page_mapping.hpp"

#include <gtest/gtest.h>

namespace veltrine::separations {
namespace {

// A 200 × 100 pt area from (10, 20), rendered at 1 pixel per point.
const PointRect rendered{10, 20, 200, 100};

// The width and height are those of the render after turning, so they swap at 90 and 270.
struct MappingCase {
    int rotation;
    std::size_t width;
    std::size_t height;
    PointRect rect;     // in user space
    PixelRect expected; // where the turned render shows it
};

class PageMappingCases : public ::testing::TestWithParam<MappingCase> {};

TEST_P(PageMappingCases, MapsUserSpaceToTurnedPixelsAndBack) {
    const auto& c = GetParam();
    const PageMapping mapping(rendered, c.rotation, c.width, c.height);
    // Without rotation, y from 20 to 30 is the lowest 10 points of the area, which gives rows 100
    // - 10 = 90 to 100.
    const PixelRect pixels = mapping.to_pixels(c.rect);
    EXPECT_EQ(pixels.x0, c.expected.x0);
    EXPECT_EQ(pixels.y0, c.expected.y0);
    EXPECT_EQ(pixels.x1, c.expected.x1);
    EXPECT_EQ(pixels.y1, c.expected.y1);
    // The way back is exact because at 1 pixel per point these edges fall on whole pixels.
    EXPECT_EQ(mapping.to_points(pixels), c.rect);
}

// The rectangle (10, 20)–(50, 30): the lower-left corner of the area.
INSTANTIATE_TEST_SUITE_P(
    Rotations, PageMappingCases,
    ::testing::Values(MappingCase{0, 200, 100, {10, 20, 40, 10}, {0, 90, 40, 100}},
                      MappingCase{90, 100, 200, {10, 20, 40, 10}, {0, 0, 10, 40}},
                      MappingCase{180, 200, 100, {10, 20, 40, 10}, {160, 0, 200, 10}},
                      MappingCase{270, 100, 200, {10, 20, 40, 10}, {90, 160, 100, 200}}));

TEST(PageMapping, ClipsToTheRenderAndGivesThePixelArea) {
    const PageMapping mapping(rendered, 0, 400, 200); // 2 pixels per point
    const PixelRect pixels = mapping.to_pixels(PointRect{-100, -100, 1000, 1000});
    EXPECT_EQ(pixels.area(), 400U * 200U);
    const double mm_per_pixel = 25.4 / 72.0 / 2.0;
    EXPECT_NEAR(mapping.pixel_area_mm2(), mm_per_pixel * mm_per_pixel, 1e-12);
}

} // namespace
} // namespace veltrine::separations
