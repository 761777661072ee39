// Image records and font records.
#include "assets/fonts.hpp"
#include "graphics/transform.hpp"
#include "pdf_builder.hpp"

#include <veltrine/inspector/inspect_pdf_file.hpp>

#include <gtest/gtest.h>

namespace veltrine::inspector {
namespace {

using testing::PdfBuilder;
using testing::TempDir;

// One page with the given resources and content; `objects` are numbered from 5.
std::string page_with(const std::string& resources, const std::string& content,
                      const std::vector<std::string>& objects) {
    // The catalog, page tree, page and content take numbers 1 to 4, in the order they are added.
    // References in the callers count on that order.
    PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources " +
            resources + " >>");
    pdf.add_stream("", content);
    for (const auto& body : objects) {
        pdf.add(body);
    }
    return pdf.build(1);
}

// The depth of 8 comes before the caller's entries, so a case can give the key again and the later
// value is the one expected. There are no pixel bytes, so everything checked about these images
// comes from the dictionary and the placement.
std::string image(const std::string& entries) {
    return "<< /Type /XObject /Subtype /Image /BitsPerComponent 8 " + entries +
           " /Length 0 >>\nstream\n\nendstream";
}

class ImagesAndFonts : public ::testing::Test {
protected:
    DocumentInspection inspect(const std::string& bytes) {
        auto report = inspect_pdf_file(dir_.write("assets.pdf", bytes));
        EXPECT_TRUE(report.has_value()) << report.error();
        return report.value_or(DocumentInspection{});
    }
    TempDir dir_;
};

TEST_F(ImagesAndFonts, ImageSizeAndColourSpace) {
    // The images are objects 5 to 8, the number 30 is object 9 and the profile stream is object
    // 10. Image A is drawn twice.
    const auto report = inspect(
        page_with("<< /XObject << /A 5 0 R /B 6 0 R /C 7 0 R /D 8 0 R >> /ColorSpace << /CS1 "
                  "[/ICCBased 10 0 R] >> >>",
                  "100 0 0 100 0 0 cm /A Do /B Do /C Do /D Do /A Do",
                  {image("/Width 30 /Height 20 /ColorSpace /CS1"),
                   image("/Width 9 0 R /Height 20 /ColorSpace /DeviceRGB"),
                   image("/ImageMask true /Width 8 /Height 8"),
                   image("/Width 1 /Height 1 /ColorSpace [/Indexed /DeviceRGB 0 <000000>]"), "30",
                   "<< /N 3 /Length 0 >>\nstream\n\nendstream"}));
    ASSERT_EQ(report.images.size(), 5U) << "every placement is recorded";
    EXPECT_EQ(report.images[0].color_space, "ICCBased");
    EXPECT_EQ(report.images[0].width_px, 30);
    // Object 9 holds 30, but the reference is not followed for the width. A width of zero then
    // leaves the horizontal resolution empty, while the vertical one is still worked out.
    EXPECT_EQ(report.images[1].width_px, 0) << "Width through a reference";
    EXPECT_FALSE(report.images[1].effective_ppi_x);
    // 20 pixels over 100 points is 20 * 72 / 100 = 14.4.
    EXPECT_EQ(report.images[1].effective_ppi_y, 14.4);
    EXPECT_EQ(report.images[1].color_space, "DeviceRGB");
    EXPECT_FALSE(report.images[2].color_space) << "an image mask has no colour space";
    EXPECT_EQ(report.images[3].color_space, "Indexed");
    // Sorted and without repeats. "CS1" is reported by the family it resolves to, and the mask
    // adds nothing.
    EXPECT_EQ(report.color_spaces, (std::vector<std::string>{"DeviceRGB", "ICCBased", "Indexed"}));
}

TEST_F(ImagesAndFonts, BitDepthAndStencilMasks) {
    struct Case {
        const char* label;
        std::string image;
        std::optional<std::int64_t> bits;
        bool mask;
    };
    const std::string jpx = "<< /Type /XObject /Subtype /Image /Width 4 /Height 4 /Filter "
                            "/JPXDecode /Length 0 >>\nstream\n\nendstream";
    // A mask counts as one bit even though image() wrote a depth of 8 before it. A depth given
    // through a reference is followed, unlike a width. Where no depth is written, as in the JPEG
    // 2000 case, it stays empty instead of being guessed.
    const Case cases[] = {
        {"eight bits", image("/Width 4 /Height 4 /ColorSpace /DeviceGray"), 8, false},
        {"line art", image("/Width 4 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 1"), 1,
         false},
        {"stencil mask", image("/ImageMask true /Width 4 /Height 4"), 1, true},
        {"image mask false", image("/ImageMask false /Width 4 /Height 4 /ColorSpace /DeviceRGB"), 8,
         false},
        {"JPEG 2000 without a depth", jpx, std::nullopt, false},
        {"depth through a reference", image("/Width 4 /Height 4 /BitsPerComponent 6 0 R"), 16,
         false},
    };
    for (const auto& sample : cases) {
        // The number 16 is object 6 in each of these documents, though only the last case refers
        // to it.
        const auto report =
            inspect(page_with("<< /XObject << /A 5 0 R >> >>", "/A Do", {sample.image, "16"}));
        ASSERT_EQ(report.images.size(), 1U) << sample.label;
        EXPECT_EQ(report.images[0].bits_per_component, sample.bits) << sample.label;
        EXPECT_EQ(report.images[0].image_mask, sample.mask) << sample.label;
        EXPECT_FALSE(report.images[0].inline_image) << sample.label;
    }
}

TEST_F(ImagesAndFonts, InlineImagesArePlacementsToo) {
    struct Case {
        const char* label;
        std::string dictionary; // between BI and ID
        std::string data;
        std::optional<std::string> color_space;
        std::optional<std::int64_t> bits;
        bool mask;
    };
    // The data lengths follow from 4 x 2 pixels, with each row filled to whole bytes. RGB at 4
    // bits needs 4 * 3 * 4 = 48 bits, or 6 bytes a row and 12 in all; a one-bit row takes 4 bits
    // and still fills a byte, giving 2. Change a size or depth and the data has to change with it.
    // Short and full key names must give the same kind of record.
    const Case cases[] = {
        {"abbreviated keys, gray", "/W 4 /H 2 /CS /G /BPC 8", std::string(8, 'a'), "DeviceGray", 8,
         false},
        {"keys in full, RGB", "/Width 4 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 4",
         std::string(12, 'a'), "DeviceRGB", 4, false},
        {"abbreviated CMYK", "/W 4 /H 2 /CS /CMYK /BPC 8", std::string(32, 'a'), "DeviceCMYK", 8,
         false},
        {"stencil mask", "/W 4 /H 2 /IM true", std::string(2, 'a'), std::nullopt, 1, true},
        {"indexed, abbreviated in an array", "/W 4 /H 2 /CS [/I /RGB 1 <000000FFFFFF>] /BPC 1",
         std::string(2, 'a'), "Indexed", 1, false},
        {"named colour space resource", "/W 4 /H 2 /CS /Gold /BPC 8", std::string(8, 'a'),
         "Separation", 8, false},
        {"no depth given", "/W 4 /H 2 /CS /G /F /AHx", "61>", "DeviceGray", std::nullopt, false},
    };
    // The page always offers this colour space, but just the case that names /Gold should resolve
    // to it and report "Separation".
    const std::string resources =
        "<< /ColorSpace << /Gold [/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
        "/C1 [0 0.2 0.8 0] /N 1 >>] >> >>";
    for (const auto& sample : cases) {
        // 4 x 2 pixels over 72 x 36 points: 4 ppi each way.
        const std::string content =
            "q 72 0 0 36 10 20 cm BI " + sample.dictionary + " ID " + sample.data + " EI Q";
        const auto report = inspect(page_with(resources, content, {}));
        ASSERT_EQ(report.images.size(), 1U) << sample.label;
        const ImageResource& image = report.images[0];
        EXPECT_TRUE(image.inline_image) << sample.label;
        EXPECT_EQ(image.name, "Inline image 1") << sample.label;
        EXPECT_EQ(image.width_px, 4) << sample.label;
        EXPECT_EQ(image.height_px, 2) << sample.label;
        EXPECT_EQ(image.color_space, sample.color_space) << sample.label;
        EXPECT_EQ(image.bits_per_component, sample.bits) << sample.label;
        EXPECT_EQ(image.image_mask, sample.mask) << sample.label;
        EXPECT_EQ(image.effective_ppi_x, 4.0) << sample.label;
        EXPECT_EQ(image.effective_ppi_y, 4.0) << sample.label;
        // The matrix maps the unit square to a box with its corner at 10, 20 and sides of 72 and
        // 36; the last two numbers are width and height, not a second corner.
        EXPECT_EQ(image.bbox, (PdfBox{10, 20, 72, 36})) << sample.label;
        // The ink is expected from the inline image alone, as the content sets no colour with an
        // operator.
        if (sample.color_space == "Separation") {
            ASSERT_EQ(report.spot_inks.size(), 1U);
            EXPECT_EQ(report.spot_inks[0].name, "Gold");
        }
    }
}

TEST_F(ImagesAndFonts, InlineImagesAreNumberedPerPageInContentOrder) {
    PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 100 100] >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Resources << /XObject << /Im0 7 0 R "
            ">> >> >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>");
    // One pixel of a one-bit mask takes a single data byte, here the x. The newline at the end
    // keeps EI apart from whatever is joined on next.
    const std::string inline_image = "BI /W 1 /H 1 /IM true ID x EI\n";
    pdf.add_stream("", inline_image + "/Im0 Do " + inline_image);
    pdf.add_stream("", inline_image);
    pdf.add(image("/Width 1 /Height 1 /ColorSpace /DeviceGray"));
    const auto report = inspect(pdf.build(1));
    std::vector<std::pair<PageNumber, std::string>> names;
    for (const auto& placed : report.images) {
        names.emplace_back(placed.page, placed.name);
    }
    // The named image between the two inline ones does not use up a number, so the second is 2 and
    // not 3. Counting starts again at 1 on the next page.
    const std::vector<std::pair<PageNumber, std::string>> expected = {
        {1, "Inline image 1"}, {1, "Im0"}, {1, "Inline image 2"}, {2, "Inline image 1"}};
    EXPECT_EQ(names, expected);
}

TEST(TransformGeometry, EffectivePpiAndUnitBox) {
    const Transform upright{720, 0, 0, 480, 0, 0};
    // 720 points are 10 inches and 3000 pixels across them give 300; 480 points are 6.67 inches,
    // and 2000 pixels give 300 as well.
    EXPECT_EQ(upright.effective_ppi(3000, 2000, 1.0),
              std::pair(std::optional(300.0), std::optional(300.0)));
    EXPECT_EQ(upright.effective_ppi(0, 2000, 1.0).first, std::nullopt);
    // A side this short yields no resolution instead of an enormous one.
    EXPECT_EQ((Transform{0.00001, 0, 0, 1, 0, 0}.effective_ppi(10, 10, 1.0).first), std::nullopt);
    // The length of the side is about 2.1e308, beyond the largest double of about 1.8e308, so
    // there is no finite result to report.
    EXPECT_EQ((Transform{1.5e308, 1.5e308, 0, 1, 0, 0}.effective_ppi(10, 10, 1.0).first),
              std::nullopt);
    // The side is 10 long, but next to 1e308 that is far below the precision of a double. The
    // right edge rounds to the left one and the width comes out as 0.
    EXPECT_EQ((Transform{1, 0, 0, 1, 1e308, 0}.concat(Transform{10, 0, 0, 1, 0, 0}).unit_box()),
              (PdfBox{1e308, 0, 0, 1}));
    // The right edge would be 1e308 + 1e308, which overflows, so there is no box at all.
    EXPECT_EQ((Transform{1e308, 0, 0, 1, 1e308, 0}.unit_box()), std::nullopt);
    // The argument applies first and the existing transform after it. The x offset is 10 * 1 + 10
    // * 3 + 5 = 45 and the y offset 10 * 2 + 10 * 4 + 6 = 66.
    EXPECT_EQ((Transform{1, 2, 3, 4, 5, 6}.concat(Transform{2, 0, 0, 2, 10, 10})),
              (Transform{2, 4, 6, 8, 45, 66}));
}

TEST(FontNames, SubsetPrefixIsSixCapitals) {
    // The prefix goes only when the plus sign follows exactly six capitals. Five, seven or mixed
    // case leave the name alone, and a second plus sign stays part of the name.
    const std::pair<const char*, const char*> cases[] = {
        {"ABCDEF+Helvetica", "Helvetica"},
        {"Abcdef+Times", "Abcdef+Times"},
        {"ABCDEFG+Times", "ABCDEFG+Times"},
        {"ABCDE+Times", "ABCDE+Times"},
        {"ABCDEF+A+B", "A+B"},
        {"Helvetica", "Helvetica"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(without_subset_prefix(name), expected) << name;
    }
}

TEST_F(ImagesAndFonts, FontsByNameEmbeddingAndSubtype) {
    // The fonts F1 to F6 are objects 5 to 10 and F7 is 14; between them lie a descriptor, a
    // descendant font and a font file. F1 is selected twice and must still give one entry, and
    // /Missing, which is not in the resources, must give none.
    const auto report = inspect(page_with(
        "<< /Font << /F1 5 0 R /F2 6 0 R /F3 7 0 R /F4 8 0 R /F5 9 0 R /F6 10 0 R /F7 14 0 R >> >>",
        "BT /F1 12 Tf /F2 9 Tf /F3 9 Tf /F4 1 Tf /F5 1 Tf /F6 1 Tf /F1 3 Tf /Missing 1 Tf /F7 1 Tf "
        "ET",
        {"<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Helvetica /FontDescriptor 11 0 R >>",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
         "<< /Type /Font /Subtype /Type0 /BaseFont /KozMin /DescendantFonts [12 0 R] >>",
         "<< /Type /Font /Subtype /Type3 >>",
         "<< /Type /Font /BaseFont /Bad /FontDescriptor 5 /DescendantFonts [12 0 R] >>",
         "<< /Type /Font /BaseFont (Str) >>", "<< /Type /FontDescriptor /FontFile2 13 0 R >>",
         "<< /Type /Font /Subtype /CIDFontType0 /FontDescriptor << /Type /FontDescriptor >> >>",
         "<< /Length 0 >>\nstream\n\nendstream",
         "<< /Type /Font /Subtype /TrueType /BaseFont /Helvetica >>"}));
    using Font = std::tuple<std::string, std::optional<bool>, std::optional<std::string>, PageList>;
    // Flattened to tuples so that the whole list, order included, is compared at once. The
    // expected order is by name, then not embedded before embedded, then subtype. F4 has no base
    // name and F6 has a string where a name belongs, so both go by their resource name.
    std::vector<Font> fonts;
    for (const auto& font : report.fonts) {
        fonts.emplace_back(font.name, font.embedded, font.subtype, font.pages);
    }
    // Two fonts that differ only in subtype are two entries.
    const std::vector<Font> expected = {
        {"Bad", std::nullopt, std::nullopt, {1}}, {"F4", std::nullopt, "Type3", {1}},
        {"F6", false, std::nullopt, {1}},         {"Helvetica", false, "TrueType", {1}},
        {"Helvetica", false, "Type1", {1}},       {"Helvetica", true, "TrueType", {1}},
        {"KozMin", false, "Type0", {1}},
    };
    EXPECT_EQ(fonts, expected);
}

struct EmbeddingCase {
    const char* label;
    // The font, object 5, and the objects it refers to, from 6 on. Object
    // 99 never exists.
    std::vector<std::string> objects;
    // Empty means that the answer can't be told or does not apply, which is different from false,
    // a font known to lack its program.
    std::optional<bool> embedded;
};

// Takes the parameter interface alone, because the fixture already derives from the test class and
// TestWithParam would bring in a second copy of it.
class FontEmbedding : public ImagesAndFonts, public ::testing::WithParamInterface<EmbeddingCase> {};

TEST_P(FontEmbedding, FollowsTheDescriptorToItsFontFileKeys) {
    const auto report =
        inspect(page_with("<< /Font << /F1 5 0 R >> >>", "BT /F1 1 Tf ET", GetParam().objects));
    ASSERT_EQ(report.fonts.size(), 1U);
    EXPECT_EQ(report.fonts[0].embedded, GetParam().embedded);
}

// A missing font file object still counts as embedded, whereas a missing descriptor object leaves
// the answer empty. A key written as null counts as absent. Type 3 fonts stay empty with or
// without a descriptor. In the last case the array is no usable descriptor, and the descendant is
// not asked instead, although its font file key would have given true.
INSTANTIATE_TEST_SUITE_P(
    Fonts, FontEmbedding,
    ::testing::Values(
        EmbeddingCase{"font_file2_stream",
                      {"<< /Type /Font /Subtype /TrueType /BaseFont /A /FontDescriptor 6 0 R >>",
                       "<< /Type /FontDescriptor /FontFile2 7 0 R >>",
                       "<< /Length 0 >>\nstream\n\nendstream"},
                      true},
        // The key is what counts, whatever it points to.
        EmbeddingCase{"font_file_of_a_missing_object",
                      {"<< /Type /Font /Subtype /Type1 /BaseFont /A /FontDescriptor 6 0 R >>",
                       "<< /Type /FontDescriptor /FontFile 99 0 R >>"},
                      true},
        EmbeddingCase{"font_file2_of_a_missing_object",
                      {"<< /Type /Font /Subtype /TrueType /BaseFont /A /FontDescriptor 6 0 R >>",
                       "<< /Type /FontDescriptor /FontFile2 99 0 R >>"},
                      true},
        EmbeddingCase{"font_file3_of_a_missing_object_through_the_descendant",
                      {"<< /Type /Font /Subtype /Type0 /BaseFont /A /DescendantFonts [6 0 R] >>",
                       "<< /Type /Font /Subtype /CIDFontType0 /FontDescriptor 7 0 R >>",
                       "<< /Type /FontDescriptor /FontFile3 99 0 R >>"},
                      true},
        EmbeddingCase{"font_file_written_as_null",
                      {"<< /Type /Font /Subtype /Type1 /BaseFont /A /FontDescriptor 6 0 R >>",
                       "<< /Type /FontDescriptor /FontFile null >>"},
                      false},
        EmbeddingCase{"descriptor_without_a_font_file",
                      {"<< /Type /Font /Subtype /TrueType /BaseFont /A /FontDescriptor 6 0 R >>",
                       "<< /Type /FontDescriptor /FontName /A >>"},
                      false},
        // Without a descriptor there is no font program: not embedded, as
        // other readers say of the standard fonts.
        EmbeddingCase{"standard_font_without_a_descriptor",
                      {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
                      false},
        EmbeddingCase{"true_type_font_without_a_descriptor",
                      {"<< /Type /Font /Subtype /TrueType /BaseFont /Arial >>"},
                      false},
        EmbeddingCase{"descendant_without_a_descriptor",
                      {"<< /Type /Font /Subtype /Type0 /BaseFont /A /DescendantFonts [6 0 R] >>",
                       "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /A >>"},
                      false},
        EmbeddingCase{"type3_font", {"<< /Type /Font /Subtype /Type3 >>"}, std::nullopt},
        EmbeddingCase{"type3_font_with_a_descriptor",
                      {"<< /Type /Font /Subtype /Type3 /FontDescriptor 6 0 R >>",
                       "<< /Type /FontDescriptor /FontName /A >>"},
                      std::nullopt},
        EmbeddingCase{"descriptor_of_a_missing_object",
                      {"<< /Type /Font /Subtype /Type1 /BaseFont /A /FontDescriptor 99 0 R >>"},
                      std::nullopt},
        EmbeddingCase{"descendants_that_are_no_array",
                      {"<< /Type /Font /Subtype /Type0 /BaseFont /A /DescendantFonts 6 0 R >>",
                       "<< /Type /Font >>"},
                      std::nullopt},
        EmbeddingCase{"descriptor_that_is_no_dictionary",
                      {"<< /Type /Font /Subtype /TrueType /BaseFont /A /FontDescriptor 6 0 R "
                       "/DescendantFonts [7 0 R] >>",
                       "[/FontFile2]", "<< /Type /Font /FontDescriptor << /FontFile2 99 0 R >> >>"},
                      std::nullopt}),
    [](const auto& test) { return std::string(test.param.label); });

TEST_F(ImagesAndFonts, FontPagesAcrossTheDocument) {
    PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    // The font is in the resources of the page tree node, so all three pages inherit it.
    pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 1 1] "
            "/Resources << /Font << /F1 7 0 R >> >> >>");
    pdf.add("<< /Type /Page /Parent 2 0 R >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>");
    pdf.add_stream("", "BT /F1 1 Tf ET");
    pdf.add("<< /Type /Font /BaseFont /Times-Roman >>");
    const auto report = inspect(pdf.build(1));
    ASSERT_EQ(report.fonts.size(), 1U);
    // Page 1 could use the font but has no content, so it is not listed. The other two share a
    // content stream and are counted separately.
    EXPECT_EQ(report.fonts[0].pages, (PageList{2, 3}));
}

} // namespace
} // namespace veltrine::inspector
