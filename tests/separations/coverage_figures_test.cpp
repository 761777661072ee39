// The coverage table from pages' figures: columns in the order the pages make
// the plates, pages weighted by their area, and failed pages listed with their
// reason but left out of the document's figures.
#include <veltrine/separations/coverage_figures.hpp>

#include <gtest/gtest.h>

namespace veltrine::separations {
namespace {

PlateFigures plate(std::string name, double coverage, PlateKind kind = PlateKind::process) {
    PlateFigures figures;
    figures.name = std::move(name);
    figures.kind = kind;
    figures.coverage_percent = coverage;
    figures.cmyk = {0.0, 20.04, 99.96, 0.0};
    return figures;
}

TEST(CoverageFigures, PagesWeighByAreaAndFailedPagesKeepTheirReason) {
    const std::vector<PageCoverageResult> pages = {
        PageCoverage{{plate("Cyan", 40.0), plate("Black", 10.0)}, 200.0},
        std::unexpected(std::string("Page 2 timed out.")),
        PageCoverage{
            {plate("Cyan", 10.0), plate("Black", 0.0), plate("Gold", 50.0, PlateKind::spot)},
            100.0},
    };
    const auto table = coverage_table(pages, 150, "FOGRA39");
    ASSERT_TRUE(table.has_value()) << table.error();
    EXPECT_EQ(table->dpi, 150U);
    EXPECT_EQ(table->colour_profile, "FOGRA39");
    const struct {
        std::string name;
        bool spot;
        double coverage;
        double area;
    } columns[] = {
        {"Cyan", false, 30.0, 90.0}, // (40 × 200 + 10 × 100) / 300
        {"Black", false, 6.67, 20.0},
        {"Gold", true, 16.67, 50.0},
    };
    ASSERT_EQ(table->plates.size(), std::size(columns));
    for (std::size_t index = 0; index < std::size(columns); ++index) {
        const auto& column = table->plates[index];
        EXPECT_EQ(column.name, columns[index].name);
        EXPECT_EQ(column.spot, columns[index].spot);
        EXPECT_DOUBLE_EQ(column.coverage_percent, columns[index].coverage);
        EXPECT_DOUBLE_EQ(column.ink_area_mm2, columns[index].area);
    }
    EXPECT_EQ(table->plates[2].cmyk, (std::array<double, 4>{0.0, 20.0, 100.0, 0.0}));
    ASSERT_EQ(table->pages.size(), 3U);
    // A page without a plate others make has none of its ink.
    EXPECT_EQ(table->pages[0].coverage_percent, (std::vector<double>{40.0, 10.0, 0.0}));
    EXPECT_FALSE(table->pages[1].coverage_percent.has_value());
    EXPECT_EQ(table->pages[1].error, "Page 2 timed out.");
    EXPECT_EQ(table->pages[2].page, 3U);
    EXPECT_EQ(table->pages[2].coverage_percent, (std::vector<double>{10.0, 0.0, 50.0}));
}

TEST(CoverageFigures, NoPageRenderedIsTheFirstPagesError) {
    const std::vector<PageCoverageResult> pages = {std::unexpected(std::string("First.")),
                                                   std::unexpected(std::string("Second."))};
    const auto table = coverage_table(pages, 150, "FOGRA39");
    ASSERT_FALSE(table.has_value());
    EXPECT_EQ(table.error(), "First.");
    // A document without pages has an empty table.
    const auto empty = coverage_table({}, 150, "FOGRA39");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->plates.empty());
    EXPECT_TRUE(empty->pages.empty());
}

} // namespace
} // namespace veltrine::separations
