/*
 * Checks the exact JSON text that report_to_json makes from inspection reports filled in by hand,
 * with no PDF read. Each test sets a few fields of a DocumentInspection, leaves the rest at their
 * defaults, and compares the result as text: whole, by its beginning, or by a fragment that must
 * occur in it. Key order, number spelling and the lack of whitespace are therefore part of what is
 * checked, and a change to any of them in the writer needs the matching literals changed here.
 */
#include <veltrine/inspector/report_json.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace veltrine::inspector {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(ReportJson, EmptyReportWritesEveryKeyInOrder) {
    const DocumentInspection report;
    // This is the one test that compares the whole text, so a key added, removed or moved in the
    // writer shows up here first. Absent values are written as null and empty lists as [], so no
    // key is left out. The adjacent raw strings join into one line without spaces.
    EXPECT_EQ(report_to_json(report),
              R"({"file_name":"","pdf_version":"","pdf_x_claim":null,"output_intent":null,)"
              R"("output_intents":[],"icc_based_profiles":[],"metadata":{"title":null,)"
              R"("author":null,"subject":null,"keywords":null,"creator":null,"producer":null,)"
              R"("created":null,"modified":null,"trapped":null,"gts_pdfx_version":null,)"
              R"("language":null,"xmp_present":false,"xmp_fields":{}},"pages":[],)"
              R"("color_spaces":[],"spot_inks":[],"fonts":[],"images":[],"colors":[],)"
              R"("spot_paths":[],"color_regions":[],"printing_annotations":[],)"
              R"("encrypted":false,"trailer_id":null,"transparency":[],"actions":[],)"
              R"("inspection_complete":true,"limitations":[]})");
}

TEST(ReportJson, PageWithoutTrimBoxStillWritesItsKeys) {
    DocumentInspection report;
    PageInfo page;
    page.number = 1;
    page.media_box = {0, 0, 612, 792};
    page.crop_box = page.media_box;
    // The four numbers are x, y, width and height, not two corners: a bleed of 9 points around a
    // 612 by 792 page gives 612 + 18 = 630 and 792 + 18 = 810. With no trim box set, bleed_margins
    // is expected to be null even though the bleed box is known.
    page.bleed_box = PdfBox{-9, -9, 630, 810};
    report.pages.push_back(page);
    const std::string json = report_to_json(report);
    EXPECT_NE(json.find(R"("pages":[{"number":1,"user_unit":1,"rotation":0,)"
                        R"("media_box":{"x":0,"y":0,"width":612,"height":792},)"
                        R"("crop_box":{"x":0,"y":0,"width":612,"height":792},)"
                        R"("trim_box":null,"bleed_box":{"x":-9,"y":-9,"width":630,"height":810},)"
                        R"("art_box":null,"bleed_margins":null}])"),
              std::string::npos)
        << json;
}

TEST(ReportJson, NumbersAreShortestRoundTripAndNonFiniteIsNull) {
    DocumentInspection report;
    // The first value is the float nearest 0.1 widened to double, which needs all 17 digits to
    // read back unchanged, while 3.175 needs just four. Negative zero keeps its sign and 1e21
    // comes out as 1e+21. JSON has no spelling for infinity or NaN, so both become null without
    // shifting the components after them.
    report.colors.push_back({.label = "RGB",
                             .space = "RGB",
                             .components = {0.10000000149011612, 1e21, -0.0, infinity,
                                            std::numeric_limits<double>::quiet_NaN(), 3.175},
                             .pages = {1, 3}});
    ImageResource image;
    image.page = 2;
    image.name = "Im0";
    // A negative width is written as it stands, and the height that is not set comes out as 0. The
    // infinite horizontal resolution and the vertical one that was not set both read null, so the
    // output does not tell them apart.
    image.width_px = -1;
    image.effective_ppi_x = -infinity;
    report.images.push_back(image);
    const std::string json = report_to_json(report);
    EXPECT_NE(json.find(R"("components":[0.10000000149011612,1e+21,-0,null,null,3.175],)"
                        R"("pages":[1,3])"),
              std::string::npos)
        << json;
    EXPECT_NE(
        json.find(R"("width_px":-1,"height_px":0,"color_space":null,)"
                  R"("effective_ppi_x":null,"effective_ppi_y":null,"bbox":null,"inline":false,)"
                  R"("bits_per_component":null,"image_mask":false})"),
        std::string::npos)
        << json;
}

TEST(ReportJson, XmpFieldsComeOutInByteOrder) {
    DocumentInspection report;
    // The fields are given out of order on purpose of the check: dc:creator sorts before dc:title
    // because c is below t, then come pdfxid and xmp. The two closing braces in the expected text
    // also make xmp_fields the last key of the metadata.
    report.metadata.xmp_fields = {{"xmp:CreateDate", "2024"},
                                  {"pdfxid:GTS_PDFXVersion", "PDF/X-4"},
                                  {"dc:title", "T"},
                                  {"dc:creator", "C"}};
    EXPECT_NE(report_to_json(report).find(
                  R"("xmp_fields":{"dc:creator":"C","dc:title":"T",)"
                  R"("pdfxid:GTS_PDFXVersion":"PDF/X-4","xmp:CreateDate":"2024"}})"),
              std::string::npos);
}

TEST(ReportJson, TextIsEscapedAndAlwaysValidUtf8) {
    DocumentInspection report;
    report.file_name = "a\"b\\c\nd\x01\xE9\xC3\xA9";
    EXPECT_TRUE(report_to_json(report).starts_with(
        "{\"file_name\":\"a\\\"b\\\\c\\nd\\u0001\xEF\xBF\xBD\xC3\xA9\","));
}

TEST(ReportJson, SpotInkFontAndPathRecords) {
    DocumentInspection report;
    report.spot_inks.push_back({.name = "PANTONE 185 C",
                                .kind = "Separation",
                                .pages = {2},
                                .alternate = SpotAlternate{"CMYK", {0, 1, 0.5, 0}},
                                .other_alternates = {SpotAlternate{"RGB", {1, 0, 0}}}});
    // An embedded state of nullopt means not known and is written as null, which keeps it distinct
    // from false.
    report.fonts.push_back(
        {.name = "Helvetica", .embedded = std::nullopt, .pages = {1}, .subtype = std::nullopt});
    report.fonts.push_back(
        {.name = "Times", .embedded = true, .pages = {2}, .subtype = std::string("TrueType")});
    // Doubles with whole values are written without a decimal point, so tint 1 reads 1 and the box
    // reads 1, 2, 3, 4, while the line width stays 0.5.
    report.spot_paths.push_back({.page = 2,
                                 .ink = "PANTONE 185 C",
                                 .paint = "Stroke",
                                 .bbox = {1, 2, 3, 4},
                                 .line_width_pt = 0.5,
                                 .overprint = true,
                                 .tint = 1});
    const std::string json = report_to_json(report);
    EXPECT_NE(json.find(R"("spot_inks":[{"name":"PANTONE 185 C","kind":"Separation","pages":[2],)"
                        R"("alternate":{"space":"CMYK","components":[0,1,0.5,0]},)"
                        R"("other_alternates":[{"space":"RGB","components":[1,0,0]}]}])"),
              std::string::npos);
    EXPECT_NE(
        json.find(R"("fonts":[{"name":"Helvetica","embedded":null,"pages":[1],"subtype":null},)"
                  R"({"name":"Times","embedded":true,"pages":[2],"subtype":"TrueType"}])"),
        std::string::npos);
    EXPECT_NE(json.find(R"("spot_paths":[{"page":2,"ink":"PANTONE 185 C","paint":"Stroke",)"
                        R"("bbox":{"x":1,"y":2,"width":3,"height":4},"line_width_pt":0.5,)"
                        R"("overprint":true,"tint":1}])"),
              std::string::npos);
}

TEST(ReportJson, InlineImageAndPrintingAnnotationRecords) {
    DocumentInspection report;
    ImageResource image;
    image.page = 1;
    image.name = "Inline image 1";
    image.width_px = 8;
    image.height_px = 2;
    // The inline_image field is written under the shorter key inline.
    image.inline_image = true;
    image.bits_per_component = 1;
    image.image_mask = true;
    report.images.push_back(image);
    report.printing_annotations.push_back(
        {.page = 3, .kind = "Stamp", .bbox = PdfBox{10, 20, 30, 40}});
    const std::string json = report_to_json(report);
    EXPECT_NE(json.find(R"("bbox":null,"inline":true,"bits_per_component":1,"image_mask":true})"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(R"("printing_annotations":[{"page":3,"kind":"Stamp",)"
                        R"("bbox":{"x":10,"y":20,"width":30,"height":40}}],)"),
              std::string::npos)
        << json;
}

} // namespace
} // namespace veltrine::inspector
