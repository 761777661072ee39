// The two content passes over small fixture pages: transforms, forms,
// painted paths and their limits.
#include "content/held_operations.hpp"
#include "pdf_builder.hpp"

#include <veltrine/inspector/inspect_pdf_file.hpp>
#include <veltrine/inspector/report_json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace veltrine::inspector {
namespace {

using testing::PdfBuilder;
using testing::TempDir;

// A one-page document with page resources and extra objects (numbered from 5
// in the order given).
struct PageFixture {
    std::string resources = "<< >>";
    std::string content;
    std::vector<std::pair<std::string, std::string>> streams; // (dictionary entries, data)
    std::vector<std::string> objects;
    std::string page_entries;

    [[nodiscard]] std::string build() const {
        PdfBuilder pdf;
        pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
        pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                "/Resources " +
                resources + " " + page_entries + " >>");
        pdf.add_stream("", content);
        for (const auto& [entries, data] : streams) {
            pdf.add_stream(entries, data);
        }
        for (const auto& body : objects) {
            pdf.add(body);
        }
        return pdf.build(1);
    }
};

class ContentScan : public ::testing::Test {
protected:
    DocumentInspection inspect(const PageFixture& fixture) {
        auto report = inspect_pdf_file(dir_.write("page.pdf", fixture.build()).string());
        EXPECT_TRUE(report.has_value()) << report.error();
        return report.value_or(DocumentInspection{});
    }
    DocumentInspection inspect(const std::string& content, const std::string& resources = "<< >>") {
        PageFixture fixture;
        fixture.content = content;
        fixture.resources = resources;
        return inspect(fixture);
    }
    static std::vector<std::string> page_limitations(const DocumentInspection& report) {
        return {report.limitations.begin(), report.limitations.end() - 6};
    }

    TempDir dir_;
};

// An 8-bit grey image of 3000 x 2000 samples, object 5.
const std::string image_resources = "<< /XObject << /Im0 5 0 R >> >>";
PageFixture image_page(const std::string& content, const std::string& page_entries = "") {
    PageFixture fixture;
    fixture.resources = image_resources;
    fixture.content = content;
    fixture.page_entries = page_entries;
    fixture.streams.emplace_back(
        "/Type /XObject /Subtype /Image /Width 3000 /Height 2000 /ColorSpace /DeviceGray "
        "/BitsPerComponent 8",
        "");
    return fixture;
}

struct PlacementCase {
    const char* label;
    std::string content;
    std::string page_entries;
    std::optional<double> ppi_x;
    std::optional<double> ppi_y;
    std::optional<PdfBox> bbox;
};

TEST_F(ContentScan, ImagePlacementsFollowTheTransform) {
    const PlacementCase cases[] = {
        {"upright", "q 720 0 0 480 0 0 cm /Im0 Do Q", "", 300.0, 300.0, PdfBox{0, 0, 720, 480}},
        {"quarter_turn_same_size", "q 0 720 -480 0 480 0 cm /Im0 Do Q", "", 300.0, 300.0,
         PdfBox{0, 0, 480, 720}},
        {"quarter_turn_other_size", "q 0 480 -720 0 720 0 cm /Im0 Do Q", "", 450.0, 200.0,
         PdfBox{0, 0, 720, 480}},
        {"user_unit_two", "q 720 0 0 480 0 0 cm /Im0 Do Q", "/UserUnit 2", 150.0, 150.0,
         PdfBox{0, 0, 720, 480}},
        {"nested_cm", "q 2 0 0 2 10 20 cm q 360 0 0 240 0 0 cm /Im0 Do Q Q", "", 300.0, 300.0,
         PdfBox{10, 20, 720, 480}},
        {"zero_width_edge", "q 0 0 0 480 0 0 cm /Im0 Do Q", "", std::nullopt, 300.0,
         PdfBox{0, 0, 0, 480}},
        {"unmatched_restore", "q 2 0 0 2 0 0 cm Q Q /Im0 Do", "", std::nullopt, std::nullopt,
         std::nullopt},
        {"five_operand_cm", "1 0 0 1 0 cm /Im0 Do", "", std::nullopt, std::nullopt, std::nullopt},
        {"restore_brings_back_known", "q 1 0 0 1 0 cm Q 720 0 0 480 0 0 cm /Im0 Do", "", 300.0,
         300.0, PdfBox{0, 0, 720, 480}},
    };
    for (const auto& sample : cases) {
        const auto report = inspect(image_page(sample.content, sample.page_entries));
        ASSERT_EQ(report.images.size(), 1U) << sample.label;
        const ImageResource& image = report.images[0];
        EXPECT_EQ(image.name, "Im0");
        EXPECT_EQ(image.width_px, 3000);
        EXPECT_EQ(image.height_px, 2000);
        EXPECT_EQ(image.color_space, "DeviceGray");
        if (sample.ppi_x) {
            ASSERT_TRUE(image.effective_ppi_x) << sample.label;
            EXPECT_DOUBLE_EQ(*image.effective_ppi_x, *sample.ppi_x) << sample.label;
        } else {
            EXPECT_FALSE(image.effective_ppi_x) << sample.label;
        }
        if (sample.ppi_y) {
            ASSERT_TRUE(image.effective_ppi_y) << sample.label;
            EXPECT_DOUBLE_EQ(*image.effective_ppi_y, *sample.ppi_y) << sample.label;
        } else {
            EXPECT_FALSE(image.effective_ppi_y) << sample.label;
        }
        EXPECT_EQ(image.bbox, sample.bbox) << sample.label;
    }
}

// Both passes read one graphics state: after a restore with nothing saved,
// neither knows where the content draws.
TEST_F(ContentScan, PassesAgreeAfterAnUnmatchedRestore) {
    const auto report = inspect(image_page("q Q Q 0 0 10 10 re f /Im0 Do"));
    ASSERT_EQ(report.images.size(), 1U);
    EXPECT_FALSE(report.images[0].bbox);
    EXPECT_TRUE(report.color_regions.empty());
}

TEST_F(ContentScan, TransformMessages) {
    auto report = inspect(image_page("q 2 0 0 2 0 0 cm Q Q"));
    EXPECT_EQ(page_limitations(report),
              std::vector<std::string>{"Page 1 has an unmatched graphics-state restore; image "
                                       "resolution may be incomplete."});
    EXPECT_FALSE(report.inspection_complete);
    // Once unknown, every later cm on the level is reported too, until a
    // restore brings back a known transform.
    report = inspect(image_page("1 0 0 1 0 cm 1 0 0 1 5 5 cm"));
    EXPECT_EQ(page_limitations(report),
              std::vector<std::string>{
                  "Page 1 has an invalid transform; some image resolution is unavailable."});
}

// A form (object 5) drawn by the page; `form_entries` go into its dictionary.
PageFixture form_page(const std::string& page_content, const std::string& form_entries,
                      const std::string& form_content) {
    PageFixture fixture;
    fixture.resources = "<< /XObject << /Fm0 5 0 R /Im0 6 0 R >> >>";
    fixture.content = page_content;
    fixture.streams.emplace_back(
        "/Type /XObject /Subtype /Form /BBox [0 0 1000 1000] " + form_entries, form_content);
    fixture.streams.emplace_back(
        "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8", "");
    return fixture;
}

struct FormCase {
    const char* label;
    std::string form_entries;
    std::optional<PdfBox> bbox;
    bool unknown_transform_message;
};

TEST_F(ContentScan, FormsAreScannedWithMatrixTimesTransform) {
    const FormCase cases[] = {
        {"no_matrix", "", PdfBox{100, 200, 1, 1}, false},
        {"matrix", "/Matrix [2 0 0 2 10 10]", PdfBox{110, 210, 2, 2}, false},
        {"five_numbers", "/Matrix [2 0 0 2 10]", std::nullopt, true},
        {"name", "/Matrix /Identity", std::nullopt, true},
        {"dangling", "/Matrix 99 0 R", std::nullopt, true},
    };
    for (const auto& sample : cases) {
        const auto report =
            inspect(form_page("1 0 0 1 100 200 cm /Fm0 Do", sample.form_entries, "/Im0 Do"));
        ASSERT_EQ(report.images.size(), 1U) << sample.label;
        EXPECT_EQ(report.images[0].bbox, sample.bbox) << sample.label;
        EXPECT_EQ(page_limitations(report).size(), sample.unknown_transform_message ? 1U : 0U)
            << sample.label;
        if (sample.unknown_transform_message) {
            EXPECT_EQ(page_limitations(report)[0],
                      "Page 1 has a form with an unknown transform; image resolution is "
                      "unavailable.");
        }
    }
}

TEST_F(ContentScan, SelfInvokingFormStopsAtTheDepthLimitWithOneMessage) {
    const auto report = inspect(form_page("/Fm0 Do /Fm0 Do",
                                          "/Resources << /XObject << /Fm0 5 "
                                          "0 R /Im0 6 0 R >> >>",
                                          "/Im0 Do /Fm0 Do 0 0 1 1 re f"));
    // Depths 1 to 9 are scanned on each of the two invocations.
    EXPECT_EQ(report.images.size(), 18U);
    EXPECT_EQ(report.color_regions.size(), 18U);
    EXPECT_EQ(page_limitations(report),
              std::vector<std::string>{"Page 1 has nested forms beyond the inspection depth; "
                                       "results may be incomplete."});
}

TEST_F(ContentScan, FormResourcesHideThePagesAndStateStaysInside) {
    PageFixture fixture =
        form_page("q /Fm0 Do Q /Im0 Do", "/Resources << /XObject << /Im0 7 0 R >> >>",
                  "2 0 0 2 0 0 cm /Im0 Do Q");
    fixture.streams.emplace_back(
        "/Type /XObject /Subtype /Image /Width 7 /Height 7 /BitsPerComponent 8", "");
    const auto report = inspect(fixture);
    ASSERT_EQ(report.images.size(), 2U);
    EXPECT_EQ(report.images[0].width_px, 7) << "the form's own Im0 wins inside the form";
    EXPECT_EQ(report.images[1].width_px, 1) << "the page's Im0 after the form";
    EXPECT_EQ(report.images[1].bbox, (PdfBox{0, 0, 1, 1})) << "the form's cm stays inside";
    // The Q inside the form has nothing to restore there.
    EXPECT_EQ(page_limitations(report),
              std::vector<std::string>{"Page 1 has an unmatched graphics-state restore; image "
                                       "resolution may be incomplete."});
}

TEST_F(ContentScan, UnreadableFormAndUndecodableContent) {
    auto report = inspect(form_page("/Fm0 Do", "/Filter /FlateDecode", "not compressed"));
    EXPECT_EQ(page_limitations(report),
              std::vector<std::string>{
                  "Page 1 has a form that could not be decoded; results may be incomplete."});
    report = inspect(form_page("/Fm0 Do", "/Filter /JBIG2Decode", "0 0 1 1 re f"));
    EXPECT_EQ(page_limitations(report),
              std::vector<std::string>{
                  "Page 1 has a form that could not be read; results may be incomplete."});
    report = inspect("0 0 10 10 re f 1 g (never closed");
    EXPECT_TRUE(report.colors.empty());
    EXPECT_TRUE(report.color_regions.empty());
    EXPECT_EQ(page_limitations(report),
              std::vector<std::string>{
                  "Page 1 content could not be decoded; results may be incomplete."});
}

TEST_F(ContentScan, IgnoredDoOperands) {
    PageFixture fixture = form_page("/Dict Do (Im0) Do Do /Missing Do", "", "");
    fixture.resources = "<< /XObject << /Dict << /Subtype /Image >> /Im0 6 0 R >> >>";
    const auto report = inspect(fixture);
    EXPECT_TRUE(report.images.empty());
    EXPECT_TRUE(report.inspection_complete);
}

// A level with more operations than are held before the passes see them is
// checked to its end first: a syntax error after the held ones still records
// nothing, and without one every operation is followed.
TEST_F(ContentScan, LongLevelsAreCheckedWholeBeforeAnythingIsRecorded) {
    std::string paths;
    for (std::size_t index = 0; index < held_operation_limit + 100; ++index) {
        paths += "0 0 m ";
    }
    auto report = inspect("1 g " + paths + "0 0 10 10 re f");
    ASSERT_EQ(report.color_regions.size(), 1U);
    EXPECT_EQ(report.color_regions[0].bbox, (PdfBox{0, 0, 10, 10}));
    EXPECT_EQ(report.colors.size(), 1U);
    report = inspect("1 g " + paths + "0 0 10 10 re f (never closed");
    EXPECT_TRUE(report.colors.empty());
    EXPECT_TRUE(report.color_regions.empty());
    EXPECT_EQ(page_limitations(report),
              std::vector<std::string>{
                  "Page 1 content could not be decoded; results may be incomplete."});
}

TEST_F(ContentScan, InlineImagesAreSkippedWhateverTheirData) {
    const auto report = inspect(std::string("BI /W 4 /H 1 /BPC 8 /CS /G ID \0 EI\x01 EI 1 g", 43) +
                                " 0 0 5 5 re f");
    EXPECT_TRUE(report.inspection_complete);
    ASSERT_EQ(report.colors.size(), 1U);
    EXPECT_EQ(report.colors[0].label, "Gray 100%");
}

const std::string gold_separation =
    "[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
    "/C1 [0 0.2 0.8 0.1] /N 1 >>]";

TEST_F(ContentScan, PaintedRegionsAndLineWidths) {
    auto report = inspect("0 0 100 100 re f");
    ASSERT_EQ(report.color_regions.size(), 1U);
    EXPECT_EQ(report.color_regions[0].space, "Gray");
    EXPECT_EQ(report.color_regions[0].components, std::vector<double>{0.0});
    EXPECT_EQ(report.color_regions[0].paint, "Fill");
    EXPECT_EQ(report.color_regions[0].bbox, (PdfBox{0, 0, 100, 100}));
    EXPECT_FALSE(report.color_regions[0].line_width_pt);
    EXPECT_FALSE(report.color_regions[0].overprint);

    report = inspect("2 w 0 0 100 100 re B");
    ASSERT_EQ(report.color_regions.size(), 2U);
    EXPECT_EQ(report.color_regions[0].paint, "Stroke");
    EXPECT_EQ(report.color_regions[1].paint, "Fill");
    for (const auto& region : report.color_regions) {
        EXPECT_EQ(region.line_width_pt, 2.0);
        EXPECT_EQ(region.bbox, (PdfBox{0, 0, 100, 100}));
    }
}

struct StrokeCase {
    const char* content;
    std::optional<double> line_width;
    PdfBox bbox;
};

TEST_F(ContentScan, StrokeLineWidthNeedsEvenScaling) {
    const StrokeCase cases[] = {
        {"2 0 0 1 0 0 cm 0 0 m 10 10 l S", std::nullopt, {0, 0, 20, 10}},
        {"2 0 0 2 0 0 cm 1 w 0 0 m 10 10 l S", 2.0, {0, 0, 20, 20}},
        {"0 1 -1 0 0 0 cm 0 0 30 50 re S", 1.0, {-50, 0, 50, 30}},
        {"1 0 0 1.005 0 0 cm 0 0 m 10 10 l S", 1.0025, {0, 0, 10, 10.05}},
        {"0 0 0 0 0 0 cm 0 0 m 10 10 l S", std::nullopt, {0, 0, 0, 0}},
        {"-3 w 0 0 m 5 5 l S", 1.0, {0, 0, 5, 5}},
    };
    for (const auto& sample : cases) {
        const auto report = inspect(sample.content);
        ASSERT_EQ(report.color_regions.size(), 1U) << sample.content;
        const auto& width = report.color_regions[0].line_width_pt;
        ASSERT_EQ(width.has_value(), sample.line_width.has_value()) << sample.content;
        if (width) {
            EXPECT_NEAR(*width, *sample.line_width, 1e-6) << sample.content;
        }
        const PdfBox& box = report.color_regions[0].bbox;
        EXPECT_NEAR(box.x, sample.bbox.x, 1e-6) << sample.content;
        EXPECT_NEAR(box.y, sample.bbox.y, 1e-6) << sample.content;
        EXPECT_NEAR(box.width, sample.bbox.width, 1e-5) << sample.content;
        EXPECT_NEAR(box.height, sample.bbox.height, 1e-5) << sample.content;
    }
}

TEST_F(ContentScan, LineWidthCarriesTheUserUnit) {
    PageFixture fixture;
    fixture.page_entries = "/UserUnit 2";
    fixture.content = "3 w 0 0 m 10 0 l S";
    const auto report = inspect(fixture);
    ASSERT_EQ(report.color_regions.size(), 1U);
    EXPECT_EQ(report.color_regions[0].line_width_pt, 6.0);
    EXPECT_EQ(report.color_regions[0].bbox, (PdfBox{0, 0, 10, 0})) << "boxes stay unscaled";
}

struct PaintCase {
    const char* label;
    std::string content;
    std::size_t regions;
    std::vector<std::pair<std::string, double>> spot_paths; // ink, tint
};

TEST_F(ContentScan, ColourSelectionDecidesWhatIsRecorded) {
    const std::string resources =
        "<< /ColorSpace << /CS0 " + gold_separation +
        " /CS1 [/DeviceN [/Cyan /Spot1] /DeviceCMYK 9 0 R] /CS2 [/ICCBased 9 0 R] "
        "/CS3 [/Indexed /DeviceRGB 1 <000000FFFFFF>] /CS4 /Pattern "
        "/CS5 [/DeviceN [/All /None /Spot2] /DeviceCMYK 9 0 R] >> >>";
    const PaintCase cases[] = {
        {"separation_tint", "/CS0 cs 0.5 scn 0 0 1 1 re f", 0, {{"Gold", 0.5}}},
        {"separation_no_tint", "/CS0 cs 0 0 1 1 re f", 0, {}},
        {"devicen_both", "/CS1 cs 0.5 1 scn 0 0 1 1 re f", 0, {{"Cyan", 0.5}, {"Spot1", 1.0}}},
        {"devicen_one", "/CS1 cs 0 1 scn 0 0 1 1 re f", 0, {{"Spot1", 1.0}}},
        {"devicen_missing_tint", "/CS1 cs 1 scn 0 0 1 1 re f", 0, {{"Cyan", 1.0}}},
        {"devicen_all_none_skipped", "/CS5 cs 1 1 1 scn 0 0 1 1 re f", 0, {{"Spot2", 1.0}}},
        {"non_number_tint_is_zero", "/CS1 cs /x 1 scn 0 0 1 1 re f", 0, {{"Spot1", 1.0}}},
        {"three_operand_k", "1 0 0 k 0 0 1 1 re f 0 0 1 1 re f", 0, {}},
        {"name_in_k", "1 0 /x 0 k 0 0 1 1 re f", 0, {}},
        {"valid_after_unknown", "1 0 0 k 0 0 1 1 re f 0 0 0 1 k 0 0 1 1 re f", 1, {}},
        {"icc", "/CS2 cs 0.5 scn 0 0 1 1 re f", 0, {}},
        {"indexed", "/CS3 cs 1 scn 0 0 1 1 re f", 0, {}},
        {"pattern", "/CS4 cs /P0 scn 0 0 1 1 re f", 0, {}},
        {"device_name_not_in_resources", "/DeviceCMYK cs 0 0 0 1 sc 0 0 1 1 re f", 1, {}},
        {"unknown_name", "/Nowhere cs 0 0 1 1 re f", 0, {}},
        {"stroke_spot_fill_process", "/CS0 CS 1 SCN 0 0 1 1 re B", 1, {{"Gold", 1.0}}},
        {"restore_brings_back_fill", "q 1 0 0 rg Q 0 0 1 1 re f", 1, {}},
        {"clip_then_n_clears", "0 0 1 1 re W n f", 0, {}},
        {"clip_then_fill", "0 0 1 1 re W f", 1, {}},
    };
    for (const auto& sample : cases) {
        const auto report = inspect(sample.content, resources);
        EXPECT_EQ(report.color_regions.size(), sample.regions) << sample.label;
        std::vector<std::pair<std::string, double>> paths;
        for (const auto& path : report.spot_paths) {
            paths.emplace_back(path.ink, path.tint);
        }
        EXPECT_EQ(paths, sample.spot_paths) << sample.label;
    }
}

TEST_F(ContentScan, SaveRestoreKeepsColourButNotThePath) {
    const auto report = inspect("0 0 10 10 re q 1 0 0 rg Q f");
    ASSERT_EQ(report.color_regions.size(), 1U);
    EXPECT_EQ(report.color_regions[0].components, std::vector<double>{0.0});
    EXPECT_EQ(report.color_regions[0].bbox, (PdfBox{0, 0, 10, 10}));
}

TEST_F(ContentScan, CurvesIncludeTheirControlPoints) {
    const auto report = inspect("0 0 m 50 100 50 -100 100 0 c 100 0 200 0 v 200 50 210 0 y S");
    ASSERT_EQ(report.color_regions.size(), 1U);
    EXPECT_EQ(report.color_regions[0].bbox, (PdfBox{0, -100, 210, 200}));
}

TEST_F(ContentScan, OverprintAndLineWidthFromGraphicsStates) {
    const auto report = inspect(
        "/GS0 gs 0 0 1 1 re B /GS1 gs 0 0 1 1 re S",
        "<< /ExtGState << /GS0 << /OP true /op false /LW 4 >> /GS1 << /OP (yes) /LW -1 >> >> >>");
    ASSERT_EQ(report.color_regions.size(), 3U);
    EXPECT_TRUE(report.color_regions[0].overprint);
    EXPECT_FALSE(report.color_regions[1].overprint);
    EXPECT_EQ(report.color_regions[1].line_width_pt, 4.0);
    EXPECT_TRUE(report.color_regions[2].overprint) << "a non-boolean OP changes nothing";
    EXPECT_EQ(report.color_regions[2].line_width_pt, 4.0);
}

TEST_F(ContentScan, FormsInheritTheColourAndAnUnknownTransformPaintsNothing) {
    auto report =
        inspect(form_page("1 0 0 rg 10 20 cm 1 0 0 1 10 20 cm /Fm0 Do", "", "0 0 5 5 re f"));
    EXPECT_TRUE(report.color_regions.empty()) << "a bad cm before the form makes it unknown";
    report = inspect(form_page("0 0 1 rg /Fm0 Do 0 0 1 1 re f", "/Matrix [2 0 0 2 0 0]",
                               "0 0 5 5 re f 1 0 0 1 0 0 cm 0 0 5 5 re f"));
    ASSERT_EQ(report.color_regions.size(), 3U);
    EXPECT_EQ(report.color_regions[0].components, (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(report.color_regions[0].bbox, (PdfBox{0, 0, 10, 10}));
    EXPECT_EQ(report.color_regions[2].bbox, (PdfBox{0, 0, 1, 1}));
}

TEST_F(ContentScan, RecordLimitsCountOverTheDocument) {
    std::string content = "/CS0 cs 1 scn ";
    for (int i = 0; i < 5001; ++i) {
        content += "0 0 1 1 re f ";
    }
    content += "0 g ";
    for (int i = 0; i < 5001; ++i) {
        content += "0 0 1 1 re f ";
    }
    const auto report = inspect(content, "<< /ColorSpace << /CS0 " + gold_separation + " >> >>");
    EXPECT_EQ(report.spot_paths.size(), 5000U);
    EXPECT_EQ(report.color_regions.size(), 5000U);
    EXPECT_EQ(page_limitations(report),
              (std::vector<std::string>{
                  "Spot-path locations exceed the 5,000-path display limit.",
                  "Vector color locations exceed the 5,000-region display limit."}));
    EXPECT_FALSE(report.inspection_complete);
}

TEST_F(ContentScan, SameFileGivesTheSameJson) {
    PageFixture fixture = form_page("/Fm0 Do 0.2 g 0 0 4 4 re f", "", "/Im0 Do");
    const std::string bytes = fixture.build();
    const auto path = dir_.write("twice.pdf", bytes).string();
    const auto first = inspect_pdf_file(path);
    const auto second = inspect_pdf_file(path);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(report_to_json(*first), report_to_json(*second));
}

} // namespace
} // namespace veltrine::inspector

#include "content/content_scan.hpp"
#include "page_content.hpp"
#include "page_tree.hpp"

namespace veltrine::inspector {
namespace {

// One walk for both passes must record exactly what the two passes record
// one after the other.
TEST(ContentPasses, OneWalkRecordsWhatTwoPassesRecord) {
    TempDir dir;
    PageFixture fixture = form_page(
        "q 100 0 0 100 0 0 cm /Im0 Do Q 0.5 g 0 0 10 10 re f /Fm0 Do 1 0 0 k 5 5 m 6 6 l S Q",
        "/Matrix [2 0 0 2 0 0]", "/Im0 Do 0 0 1 rg 0 0 3 3 re B Q");
    auto document = PdfDocument::load(dir.write("passes.pdf", fixture.build()).string());
    ASSERT_TRUE(document);
    const ObjectId page = document->page_ids().at(0);
    const auto resources = resource_chain(*document, page);
    std::string content;
    ASSERT_EQ(assemble_page_content(*document, page, content), PageContent::whole);

    Inventory together;
    scan_page_content(*document, content, resources, 1, 1.0, together);
    Inventory apart;
    scan_content(*document, content, resources, 1, 0, Transform::identity(), 1.0, apart);
    EXPECT_TRUE(apart.color_regions.empty()) << "the interpreter paints nothing";
    scan_painted_paths(*document, content, resources, 1, 0, GraphicsState{}, 1.0, apart);

    DocumentInspection from_together;
    DocumentInspection from_apart;
    from_together.images = together.images;
    from_together.color_regions = together.color_regions;
    from_together.limitations.assign(together.limitations.begin(), together.limitations.end());
    from_apart.images = apart.images;
    from_apart.color_regions = apart.color_regions;
    from_apart.limitations.assign(apart.limitations.begin(), apart.limitations.end());
    EXPECT_EQ(report_to_json(from_together), report_to_json(from_apart));
    EXPECT_EQ(together.colors.size(), apart.colors.size());
    EXPECT_EQ(together.images.size(), 2U);
    EXPECT_EQ(together.color_regions.size(), 4U);
    EXPECT_EQ(together.limitations.size(), 1U)
        << "one text for the unmatched Q on page and in form";
}

} // namespace
} // namespace veltrine::inspector
