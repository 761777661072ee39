// The analytic pages: what a press would put on each plate is known exactly.
#include "render_fixtures.hpp"

#include <veltrine/separations/separations_json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sys/stat.h>
#include <vector>

namespace veltrine::separations {
namespace {

using testing::ink_at;
using testing::page_pdf;
using testing::plate;
using testing::render_page;
using veltrine::testing::TempDir;

// A 200 × 200 pt page.
const std::string square_page = "/MediaBox [0 0 200 200]";
// This follows square_page directly with no space, which works because the MediaBox's closing
// bracket ends that token. OPM 1 makes a zero DeviceCMYK component leave the ink beneath alone
// while overprint is on. In a PDF name #20 stands for a space, so the tests look the plate up with
// spaces. The tint function is linear (N 1), from no ink up to 90 % magenta and 80 % yellow at
// full tint.
const std::string overprint_resources =
    "/Resources << /ExtGState << /OP << /OP true /op true /OPM 1 >> >>"
    " /ColorSpace << /Spot [/Separation /PANTONE#20185#20C /DeviceCMYK"
    " << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.9 0.8 0] /N 1 >>] >> >>";

TEST(SeparationsRender, HalfAPageOfEightyPercentCyanCoversFortyPercent) {
    TempDir dir;
    const auto file = dir.write("half.pdf", page_pdf(square_page, "0.8 0 0 0 k 0 0 100 200 re f"));
    // The 100 pt edge falls on a whole pixel at 72 dpi but at pixel 208.33 at 150 dpi. One column
    // of about 417 is roughly 0.24 % of the page, which the 0.5 tolerances absorb.
    for (const unsigned dpi : {72U, 150U}) {
        const auto page = render_page(file, dpi);
        ASSERT_TRUE(page.has_value()) << page.error();
        // A missing plate comes back as null, so this has to be an ASSERT: the lines below
        // dereference the result.
        ASSERT_NE(plate(*page, "Cyan"), nullptr);
        // Coverage is the mean ink over the whole box, 80 % on half of it, so 40. The inked area
        // counts the half whatever its strength, and the maximum is the strength itself.
        EXPECT_NEAR(plate(*page, "Cyan")->coverage_percent, 40.0, 0.5) << dpi;
        EXPECT_NEAR(plate(*page, "Cyan")->inked_area_percent, 50.0, 0.5) << dpi;
        EXPECT_NEAR(plate(*page, "Cyan")->max_percent, 80.0, 0.5) << dpi;
        EXPECT_EQ(plate(*page, "Magenta")->coverage_percent, 0.0);
        // The page sets just a MediaBox. In PDF the CropBox defaults to it, and that is the name
        // the figures carry when there is no TrimBox.
        EXPECT_EQ(page->figures.box_name, "CropBox");
        EXPECT_EQ(page->figures.dpi, dpi);
    }
}

TEST(SeparationsRender, ASpotOverprintingCyanLeavesBothAndKnocksOutWithout) {
    struct Case {
        const char* name;
        const char* graphics_state;
        int cyan_beneath; // ink 0–255 under the spot
    };
    // 204 is 0.8 × 255, the cyan laid over the whole page first. With overprint on, the spot
    // leaves it in place; without, painting the spot clears the process inks under it to 0.
    for (const Case c : {Case{"overprint", "/OP gs", 204}, Case{"knockout", "", 0}}) {
        TempDir dir;
        const auto file = dir.write("spot.pdf", page_pdf(square_page + overprint_resources,
                                                         "0.8 0 0 0 k 0 0 200 200 re f " +
                                                             std::string(c.graphics_state) +
                                                             " /Spot cs 1 scn 50 50 100 100 re f"));
        const auto page = render_page(file);
        ASSERT_TRUE(page.has_value()) << page.error();
        ASSERT_NE(plate(*page, "PANTONE 185 C"), nullptr) << c.name;
        EXPECT_EQ(plate(*page, "PANTONE 185 C")->kind, PlateKind::spot);
        // The plate's cmyk is the spot's colour at full tint, in percent, so indexes 1 and 2
        // repeat the 0.9 and 0.8 of /C1.
        EXPECT_NEAR(plate(*page, "PANTONE 185 C")->cmyk[1], 90.0, 0.5);
        EXPECT_NEAR(plate(*page, "PANTONE 185 C")->cmyk[2], 80.0, 0.5);
        // The square is 100 × 100 pt of 200 × 200 at full tint: 10,000 / 40,000 = 25 %.
        EXPECT_NEAR(plate(*page, "PANTONE 185 C")->coverage_percent, 25.0, 0.5);
        EXPECT_EQ(ink_at(*page, "PANTONE 185 C", 100, 100), 255) << c.name;
        EXPECT_NEAR(ink_at(*page, "Cyan", 100, 100), c.cyan_beneath, 1) << c.name;
        // At 72 dpi a pixel is a point, so (10, 10) lies outside the 50–150 square. The cyan there
        // has to survive in both cases, which shows that the knockout stays within the spot's
        // shape.
        EXPECT_NEAR(ink_at(*page, "Cyan", 10, 10), 204, 1) << c.name;
    }
}

// All four components of the white are zero, so under OPM 1 the square changes nothing and cyan
// stays at 80 %. Had it knocked out, a quarter of the page would lose its cyan and the figure
// would be 60 %.
TEST(SeparationsRender, WhiteSetToOverprintVanishesFromEveryPlate) {
    TempDir dir;
    const auto file = dir.write(
        "white.pdf", page_pdf(square_page + overprint_resources,
                              "0.8 0 0 0 k 0 0 200 200 re f /OP gs 0 0 0 0 k 50 50 100 100 re f"));
    const auto page = render_page(file);
    ASSERT_TRUE(page.has_value()) << page.error();
    EXPECT_NEAR(plate(*page, "Cyan")->coverage_percent, 80.0, 0.5);
    for (const char* other : {"Magenta", "Yellow", "Black"}) {
        EXPECT_EQ(plate(*page, other)->coverage_percent, 0.0) << other;
    }
}

TEST(SeparationsRender, AFullFourColourSquareIsFourHundredPercentWithItsRegion) {
    TempDir dir;
    // 72 × 72 pt (1 inch) at (36, 54); 25.4 mm square, well above the minimum area.
    const auto file = dir.write("square.pdf", page_pdf(square_page, "1 1 1 1 k 36 54 72 72 re f"));
    const unsigned dpi = 150;
    const auto page = render_page(file, dpi);
    ASSERT_TRUE(page.has_value()) << page.error();
    const auto& total = page->figures.total_ink;
    EXPECT_NEAR(total.max_percent, 400.0, 0.01);
    // No InkSettings are passed to render_page, so this is the default limit that the regions
    // below are measured against.
    EXPECT_EQ(total.limit_percent, 300.0);
    // 72 × 72 of 200 × 200 pt is 12.96 % of the page.
    EXPECT_NEAR(total.over_limit_area_percent, 100.0 * 72 * 72 / (200 * 200), 1.0);
    ASSERT_EQ(total.over_limit_regions.size(), 1U);
    const PointRect& region = total.over_limit_regions[0];
    // One pixel in points, 0.48 at 150 dpi. The page is 416.67 pixels wide and high, so its edges
    // and the square's cannot all fall on whole pixels, and a region may be off by one.
    const double pixel = 72.0 / dpi;
    EXPECT_NEAR(region.x, 36.0, pixel);
    EXPECT_NEAR(region.y, 54.0, pixel);
    EXPECT_NEAR(region.width, 72.0, pixel);
    EXPECT_NEAR(region.height, 72.0, pixel);
}

TEST(SeparationsRender, ASixInkDeviceNColourMakesSixNamedPlates) {
    TempDir dir;
    const std::string inks = "[/Gold /Silver /Orange /Green /Violet /Varnish]";
    veltrine::testing::PdfBuilder pdf;
    // The numbers are reserved first because catalog, page tree and page refer to each other and
    // to streams added later; their bodies are set once those numbers are known.
    const int catalog = pdf.reserve();
    const int pages = pdf.reserve();
    const int page_object = pdf.reserve();
    // The tint transform drops its six inputs and returns zero for all four CMYK components.
    // Converted to the alternate space the page would be blank, so the expected coverages can come
    // only from inks kept on plates of their own.
    const int function =
        pdf.add_stream("/FunctionType 4 /Domain [0 1 0 1 0 1 0 1 0 1 0 1] /Range [0 1 0 1 0 1 0 1]",
                       "{ pop pop pop pop pop pop 0 0 0 0 }");
    // The tints follow the order of the names in the DeviceN array: Gold 1, Silver 0.5, Orange
    // 0.25, and Green, Violet and Varnish 1 each. The rectangle fills the page, so each tint is
    // also its plate's coverage.
    const int contents = pdf.add_stream("", "/Six cs 1 0.5 0.25 1 1 1 scn 0 0 200 200 re f");
    pdf.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
    pdf.set(pages, "<< /Type /Pages /Kids [" + std::to_string(page_object) + " 0 R] /Count 1 >>");
    pdf.set(page_object, "<< /Type /Page /Parent " + std::to_string(pages) +
                             " 0 R /MediaBox [0 0 200 200] /Contents " + std::to_string(contents) +
                             " 0 R /Resources << /ColorSpace << /Six [/DeviceN " + inks +
                             " /DeviceCMYK " + std::to_string(function) + " 0 R] >> >> >>");
    const auto six = dir.write("six.pdf", pdf.build(catalog));
    const auto page = render_page(six);
    ASSERT_TRUE(page.has_value()) << page.error();
    std::size_t spots = 0;
    for (const auto& figures : page->figures.plates) {
        spots += figures.kind == PlateKind::spot ? 1 : 0;
    }
    EXPECT_EQ(spots, 6U);
    for (const auto& [name, coverage] : {std::pair{"Gold", 100.0}, std::pair{"Silver", 50.0},
                                         std::pair{"Orange", 25.0}, std::pair{"Varnish", 100.0}}) {
        ASSERT_NE(plate(*page, name), nullptr) << name;
        EXPECT_NEAR(plate(*page, name)->coverage_percent, coverage, 0.5) << name;
    }
    // The varnish is no ink on paper: five inks make the total.
    EXPECT_FALSE(plate(*page, "Varnish")->in_total_ink);
    EXPECT_TRUE(plate(*page, "Gold")->in_total_ink);
    // Gold, Silver, Orange, Green and Violet make 375 %; with the varnish counted it would be 475
    // %.
    EXPECT_NEAR(page->figures.total_ink.max_percent, 100 + 50 + 25 + 100 + 100, 1.0);
}

TEST(SeparationsRender, FiguresCoverTheTrimBoxAndTheBleedIsRendered) {
    TempDir dir;
    // Trim 20–180 each way, bleed 3 mm (8.5 pt) beyond; yellow only in the bleed.
    const auto file =
        dir.write("bleed.pdf", page_pdf("/MediaBox [0 0 200 200] /TrimBox [20 20 180 180]"
                                        " /BleedBox [11.5 11.5 188.5 188.5]",
                                        "0 0 1 0 k 0 0 20 200 re f 0 0 0 1 k 20 20 80 160 re f"));
    const auto page = render_page(file);
    ASSERT_TRUE(page.has_value()) << page.error();
    EXPECT_EQ(page->figures.box_name, "TrimBox");
    // PointRect holds an origin and a size, not two corners: 180 − 20 gives the 160s.
    EXPECT_EQ(page->figures.box, (PointRect{20, 20, 160, 160}));
    // The black runs from x = 20 to 100, half of the 160 pt trim width. Measured over the larger
    // rendered area, the share would be lower.
    EXPECT_NEAR(plate(*page, "Black")->coverage_percent, 50.0, 0.5);
    EXPECT_EQ(plate(*page, "Yellow")->coverage_percent, 0.0);
    // The bleed's 8.5 pt of yellow are on the plate all the same.
    EXPECT_EQ(page->plates->width, 177U);
    // The plate starts at the bleed's corner, 11.5 pt, and is 188.5 − 11.5 = 177 pixels wide at 72
    // dpi. Pixel 2 is therefore near 13.5 pt, inside the yellow strip that ends at 20 pt.
    EXPECT_EQ(ink_at(*page, "Yellow", 2, 100), 255);
}

TEST(SeparationsRender, RegionsOfATurnedPageAreInUserSpace) {
    TempDir dir;
    const auto file = dir.write(
        "turned.pdf", page_pdf("/MediaBox [0 0 300 200] /Rotate 90", "1 1 1 1 k 20 30 60 40 re f"));
    const auto page = render_page(file);
    ASSERT_TRUE(page.has_value()) << page.error();
    // A quarter turn swaps the sides, so the 300 × 200 pt page renders 200 wide and 300 high.
    EXPECT_EQ(page->plates->width, 200U);
    EXPECT_EQ(page->plates->height, 300U);
    ASSERT_EQ(page->figures.total_ink.over_limit_regions.size(), 1U);
    const PointRect& region = page->figures.total_ink.over_limit_regions[0];
    // The region has to read as the content stream wrote it, before the turn and with y upwards.
    // Its sides differ, so a region left in raster space would come out 40 wide and 60 high.
    EXPECT_NEAR(region.x, 20, 1.0);
    EXPECT_NEAR(region.y, 30, 1.0);
    EXPECT_NEAR(region.width, 60, 1.0);
    EXPECT_NEAR(region.height, 40, 1.0);
}

TEST(SeparationsRender, TheLimitAndTheMinimumAreaComeFromTheSettings) {
    TempDir dir;
    // 250 % in a 20 × 20 pt square (49.8 mm²) and in a 4 × 4 pt one (2 mm²).
    const auto file = dir.write(
        "limits.pdf", page_pdf(square_page, "1 1 0.5 0 k 10 10 20 20 re f 100 100 4 4 re f"));
    struct Case {
        double limit;
        double min_area;
        std::size_t regions;
    };
    // The ink sums to 100 + 100 + 50 = 250 %, so a limit of 300 finds nothing. At 240 both squares
    // are over: a minimum of 4 mm² keeps the large one alone, and 1 mm² lets the 2 mm² one through
    // as well.
    for (const Case c : {Case{300, 4, 0}, Case{240, 4, 1}, Case{240, 1, 2}}) {
        InkSettings settings;
        settings.max_percent = c.limit;
        settings.min_area_mm2 = c.min_area;
        const auto page = render_page(file, 150, {}, settings);
        ASSERT_TRUE(page.has_value()) << page.error();
        EXPECT_EQ(page->figures.total_ink.over_limit_regions.size(), c.regions)
            << c.limit << " " << c.min_area;
        EXPECT_EQ(page->figures.total_ink.limit_percent, c.limit);
    }
}

TEST(SeparationsRender, TheOutputIntentProfileKeepsCmykNumbersAndIsNamed) {
    // Ghostscript's own CMYK profile, embedded as the document's output intent.
    std::string profile;
    for (const char* path : {"/usr/share/color/icc/ghostscript/default_cmyk.icc",
                             "/usr/share/ghostscript/10.0.0/iccprofiles/default_cmyk.icc"}) {
        profile = veltrine::testing::read_file(path);
        if (!profile.empty()) {
            break;
        }
    }
    // The profile's location depends on the installation, so a machine without it skips the test
    // instead of failing it.
    if (profile.empty()) {
        GTEST_SKIP() << "Ghostscript's default_cmyk.icc is not installed";
    }
    veltrine::testing::PdfBuilder pdf;
    const int catalog = pdf.reserve();
    const int pages = pdf.reserve();
    const int page_object = pdf.reserve();
    // /N is the number of colour components in an ICC profile stream, four for CMYK.
    const int icc = pdf.add_stream("/N 4", profile);
    const int contents = pdf.add_stream("", "0.8 0.1 0 0 k 0 0 200 200 re f");
    pdf.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) +
                         " 0 R /OutputIntents [<< /Type /OutputIntent /S /GTS_PDFX"
                         " /OutputConditionIdentifier (Test CMYK) /DestOutputProfile " +
                         std::to_string(icc) + " 0 R >>] >>");
    pdf.set(pages, "<< /Type /Pages /Kids [" + std::to_string(page_object) + " 0 R] /Count 1 >>");
    pdf.set(page_object, "<< /Type /Page /Parent " + std::to_string(pages) +
                             " 0 R /MediaBox [0 0 200 200] /Contents " + std::to_string(contents) +
                             " 0 R >>");
    TempDir dir;
    const auto file = dir.write("intent.pdf", pdf.build(catalog));
    const auto page = render_page(file);
    ASSERT_TRUE(page.has_value()) << page.error();
    // The name comes from the intent's /OutputConditionIdentifier.
    EXPECT_EQ(page->colour_profile, "Test CMYK");
    // The content's 0.8 and 0.1 must arrive as 80 and 10 with no black. A conversion through a
    // profile would shift these numbers, and usually bring in black.
    EXPECT_NEAR(plate(*page, "Cyan")->coverage_percent, 80.0, 0.5);
    EXPECT_NEAR(plate(*page, "Magenta")->coverage_percent, 10.0, 0.5);
    EXPECT_EQ(plate(*page, "Black")->coverage_percent, 0.0);
}

TEST(SeparationsRender, TheJsonLineHasTheDocumentedShape) {
    TempDir dir;
    const auto file = dir.write("line.pdf", page_pdf(square_page, "1 1 1 1 k 0 0 100 100 re f"));
    const auto page = render_page(file);
    ASSERT_TRUE(page.has_value()) << page.error();
    const std::string line = separations_to_json("line.pdf", *page);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    // It stops before the profile's name, whose value is left open.
    EXPECT_EQ(
        line.rfind("{\"file\":\"line.pdf\",\"page\":1,\"dpi\":72,\"box\":{\"name\":\"CropBox\","
                   "\"x\":0,\"y\":0,\"width\":200,\"height\":200},\"colour_profile\":",
                   0),
        0U)
        << line;
    // The square covers 100 × 100 of 200 × 200 pt, and at 72 dpi its edges fall on whole pixels,
    // so the figures are exactly 25 and can be compared as text.
    EXPECT_NE(line.find("{\"name\":\"Cyan\",\"kind\":\"process\",\"cmyk\":[100,0,0,0],"
                        "\"coverage_percent\":25,\"inked_area_percent\":25,\"max_percent\":100,"
                        "\"in_total_ink\":true}"),
              std::string::npos)
        << line;
    // The closing braces are part of the match: total_ink has to be the last member of the line's
    // object.
    EXPECT_NE(line.find("\"total_ink\":{\"max_percent\":400,\"limit_percent\":300,"
                        "\"over_limit_area_percent\":25,\"over_limit_regions\":[{\"x\":0,\"y\":0,"
                        "\"width\":100,\"height\":100}]}}"),
              std::string::npos)
        << line;
}

// Producers have pointed the document information at the page structure;
// Ghostscript refuses such a file whole unless it is handed a copy without it.
TEST(SeparationsRender, PagesRenderWhateverTheTrailersInformationPointsAt) {
    struct Case {
        const char* information; // the object /Info names
        bool copied;             // whether Ghostscript is handed a copy
    };
    for (const Case c : {Case{"page tree root", true}, Case{"page tree node", true},
                         Case{"catalog", true}, Case{"page", false}, Case{"information", false}}) {
        veltrine::testing::PdfBuilder pdf;
        // The references in these bodies are written as plain numbers, so the order of the add
        // calls matters: catalog 1, root 2, node 3, first page 4 with content 5, second page 6
        // with content 7, information 8. An object added in between would shift the numbers after
        // it.
        const int catalog = pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
        const int root = pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 2 >>");
        // This middle node gives /Info a page tree node to name that is not the root.
        const int node = pdf.add("<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 6 0 R] /Count 2 >>");
        const int page =
            pdf.add("<< /Type /Page /Parent 3 0 R " + square_page + " /Contents 5 0 R >>");
        pdf.add_stream("", "0.8 0 0 0 k 0 0 100 200 re f");
        pdf.add("<< /Type /Page /Parent 3 0 R " + square_page + " /Contents 7 0 R >>");
        pdf.add_stream("", "0 1 0 0 k 0 0 200 50 re f");
        const int information = pdf.add("<< /Title (Plates) >>");
        const std::map<std::string, int> targets = {{"page tree root", root},
                                                    {"page tree node", node},
                                                    {"catalog", catalog},
                                                    {"page", page},
                                                    {"information", information}};
        pdf.trailer_entries("/Info " + std::to_string(targets.at(c.information)) + " 0 R");
        TempDir dir;
        const auto file = dir.write("information.pdf", pdf.build(catalog));
        // Here testing means veltrine::separations::testing, the nearest namespace of that name,
        // which is why PdfBuilder is spelled with its full path.
        const SeparationsDocument document = testing::open_fixture(file);
        ASSERT_EQ(document.pages.size(), 2U) << c.information;
        struct stat opened {};
        ASSERT_EQ(::fstat(document.file.get(), &opened), 0);
        // The descriptor is compared with the recorded identity by inode. Different inodes mean
        // that the document holds another file open than the one it was opened from.
        EXPECT_EQ(opened.st_ino != document.identity.inode, c.copied) << c.information;
        EngineOptions one_at_a_time;
        one_at_a_time.concurrent_renders = 1;
        SeparationsEngine engine(one_at_a_time);
        const auto first = engine.page(document, 1, 72, {});
        ASSERT_TRUE(first.has_value()) << c.information << ": " << first.error();
        // Page 1 has 80 % cyan on its left half, hence 40.
        EXPECT_NEAR(plate(*first, "Cyan")->coverage_percent, 40.0, 0.5) << c.information;
        // Both pages in one run of Ghostscript.
        std::map<std::size_t, double> magenta;
        const std::vector<std::size_t> both = {1, 2};
        // The callback fills magenta without a lock and the map is read right after the call, so
        // the test relies on pages returning once its callbacks are done.
        engine.pages(document, both, 100, {},
                     [&](std::size_t number, std::expected<PageSeparations, std::string> rendered) {
                         // ASSERT inside the lambda leaves just the lambda; the test itself goes
                         // on to the checks below, where a page without an entry reads as 0.
                         ASSERT_TRUE(rendered.has_value())
                             << c.information << ": " << rendered.error();
                         magenta[number] = plate(*rendered, "Magenta")->coverage_percent;
                     });
        EXPECT_NEAR(magenta[1], 0.0, 0.5) << c.information;
        // Page 2 has full magenta on the lowest 50 of its 200 pt, a quarter. The differing figures
        // also show that each result arrives under its own page number.
        EXPECT_NEAR(magenta[2], 25.0, 0.5) << c.information;
    }
}

} // namespace
} // namespace veltrine::separations
