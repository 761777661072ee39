/*
 * Builds small PDFs in memory, inspects them from disk and checks the report or the error text
 * that comes back. One fixture writes the bytes to a temporary directory and passes the path to
 * inspect_pdf_file; the other stops earlier and looks at the page content joined from a document's
 * streams and the status set beside it. Handwritten references such as 2 0 R count on PdfBuilder
 * numbering objects from 1 in the order they are added, so moving or inserting an object means
 * renumbering them. Problems in page content become limitations in a report, while a missing
 * MediaBox or an unloadable file gives an error and no report.
 */
#include "page_content.hpp"
#include "pdf/pdf_document.hpp"
#include "pdf_builder.hpp"

#include <veltrine/inspector/inspect_pdf_file.hpp>
#include <veltrine/inspector/report_json.hpp>

#include <gtest/gtest.h>
#include <qpdf/QPDFExc.hh>

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace veltrine::inspector {
namespace {

using testing::PdfBuilder;
using testing::single_page_pdf;
using testing::TempDir;

class InspectPdfFile : public ::testing::Test {
protected:
    // The name matters beyond the disk: its last path component comes back as file_name, which the
    // tests compare.
    std::expected<DocumentInspection, std::string> inspect(const std::string& bytes,
                                                           const std::string& name = "test.pdf") {
        return inspect_pdf_file(dir_.write(name, bytes).string());
    }

    DocumentInspection inspect_ok(const std::string& bytes) {
        auto report = inspect(bytes);
        // Streaming report.error() is valid here because googletest evaluates it only when the
        // expectation fails, which is when the expected holds an error. An ASSERT cannot be used
        // in a function that returns a value, so a failure goes on to return an empty report, and
        // the page count assertions in the callers then stop the test before pages[0] is read.
        EXPECT_TRUE(report.has_value()) << report.error();
        return report.value_or(DocumentInspection{});
    }

    // Googletest constructs a new fixture for each test, so tests share no directory. Within one
    // test, repeated calls with the default name write to the same path.
    TempDir dir_;
};

// US Letter in points: 8.5 by 11 inches at 72 points per inch. It is a bare dictionary entry, so
// tests can append further page entries to it.
const std::string letter = "/MediaBox [0 0 612 792]";

TEST_F(InspectPdfFile, SinglePageReport) {
    const auto report = inspect_ok(single_page_pdf(letter, "0 g 0 0 10 10 re f"));
    EXPECT_EQ(report.file_name, "test.pdf");
    EXPECT_EQ(report.pdf_version, "PDF 1.7");
    ASSERT_EQ(report.pages.size(), 1U);
    const PageInfo& page = report.pages[0];
    EXPECT_EQ(page.number, 1U);
    EXPECT_EQ(page.user_unit, 1.0);
    EXPECT_EQ(page.rotation, 0);
    // A PdfBox holds x, y, width and height, while the PDF array holds two corners. The two look
    // alike here only because the first corner is the origin.
    EXPECT_EQ(page.media_box, (PdfBox{0, 0, 612, 792}));
    EXPECT_EQ(page.crop_box, page.media_box);
    EXPECT_FALSE(page.trim_box || page.bleed_box || page.art_box || page.bleed_margins);
    EXPECT_TRUE(report.inspection_complete);
    // These six entries are present in a complete report too. Limitations about a particular page
    // come in front of them, which is why other tests look for those at index 0 and 1.
    ASSERT_EQ(report.limitations.size(), 6U);
    EXPECT_EQ(report.limitations.front(),
              "Ink and color entries are content references; this is not a press separation "
              "proof.");
    EXPECT_EQ(report.limitations.back(),
              "Located vector path bounds are approximate for curves; text locations are not "
              "reported.");
}

struct RotationCase {
    const char* rotate;
    std::int64_t expected;
};

TEST_F(InspectPdfFile, RotationIsNormalisedAndOnlyIntegersCount) {
    // Integers are reduced into 0 to 359: -90 becomes 270, 450 becomes 90 and 719 becomes 359.
    // They are not snapped to quarter turns, so 45 stays 45. The real number 90.0 and the name
    // /R90 are not integers and count as no rotation.
    const RotationCase cases[] = {{"-90", 270}, {"450", 90}, {"45", 45},  {"90.0", 0},
                                  {"/R90", 0},  {"-360", 0}, {"719", 359}};
    for (const auto& sample : cases) {
        const auto report = inspect_ok(single_page_pdf(letter + " /Rotate " + sample.rotate));
        ASSERT_EQ(report.pages.size(), 1U);
        EXPECT_EQ(report.pages[0].rotation, sample.expected) << sample.rotate;
    }
}

struct UserUnitCase {
    // PDF source text pasted after /UserUnit, so a case can also hold a value of the wrong type,
    // such as the string (2).
    const char* user_unit;
    double expected;
};

TEST_F(InspectPdfFile, UserUnitScalesPageBoxes) {
    // Zero, negative and non-numeric units fall back to 1. The long value for 0.1 is the nearest
    // single precision number widened to double, so the unit passes through a float before it
    // scales anything.
    const UserUnitCase cases[] = {
        {"2", 2.0}, {"0", 1.0}, {"-1", 1.0}, {"(2)", 1.0}, {"0.1", 0.10000000149011612}};
    for (const auto& sample : cases) {
        const auto report = inspect_ok(
            single_page_pdf(letter + " /TrimBox [9 9 603 783] /UserUnit " + sample.user_unit));
        ASSERT_EQ(report.pages.size(), 1U);
        const PageInfo& page = report.pages[0];
        const double u = sample.expected;
        EXPECT_EQ(page.user_unit, u) << sample.user_unit;
        EXPECT_EQ(page.media_box, (PdfBox{0, 0, u * 612, u * 792})) << sample.user_unit;
        // The comparison is exact, so the expected width is the difference of the scaled edges and
        // not the scaled width, which could round differently. With a unit of 2 the box is 18, 18,
        // 1206 - 18 = 1188 and 1566 - 18 = 1548.
        EXPECT_EQ(page.trim_box, (PdfBox{u * 9, u * 9, u * 603 - u * 9, u * 783 - u * 9}));
    }
}

TEST_F(InspectPdfFile, ReversedMediaBoxIsNotNormalised) {
    const auto report = inspect_ok(single_page_pdf("/MediaBox [612 792 0 0]"));
    ASSERT_EQ(report.pages.size(), 1U);
    // Width and height are second corner minus first, 0 - 612 and 0 - 792, with no swapping of
    // corners, so both turn negative.
    EXPECT_EQ(report.pages[0].media_box, (PdfBox{612, 792, -612, -792}));
    EXPECT_EQ(report.pages[0].crop_box, report.pages[0].media_box);
}

TEST_F(InspectPdfFile, BleedMarginsInMillimetres) {
    const auto report = inspect_ok(single_page_pdf(
        letter + " /TrimBox [9 9 603 783] /BleedBox [0 0 612 792] /ArtBox [10 10 20 20]"));
    ASSERT_EQ(report.pages.size(), 1U);
    const auto& margins = report.pages[0].bleed_margins;
    ASSERT_TRUE(margins);
    // Trim and bleed lie 9 points apart on each side, for example 612 - 603 on the right, and 9 *
    // 25.4 / 72 is 3.175 mm. The exact comparisons rely on this order of operations; the decimal
    // literal below gets the few units of rounding that EXPECT_DOUBLE_EQ allows.
    const double expected = 9 * 25.4 / 72;
    EXPECT_EQ(margins->left_mm, expected);
    EXPECT_EQ(margins->right_mm, expected);
    EXPECT_EQ(margins->top_mm, expected);
    EXPECT_EQ(margins->bottom_mm, expected);
    EXPECT_DOUBLE_EQ(margins->left_mm, 3.175);
    EXPECT_EQ(report.pages[0].art_box, (PdfBox{10, 10, 10, 10}));
}

TEST_F(InspectPdfFile, UnusableBoxesAreAbsentAndCropFallsBackToMedia) {
    // The entries are too short, hold a name among the numbers, are a string, or are a reference
    // that yields no box. Each counts as absent and none fails the inspection, unlike a bad
    // MediaBox. Without trim and bleed boxes there are no margins either.
    const auto report = inspect_ok(single_page_pdf(
        letter + " /CropBox [0 0 1] /TrimBox [0 0 1 /x] /BleedBox (box) /ArtBox 7 0 R"));
    ASSERT_EQ(report.pages.size(), 1U);
    const PageInfo& page = report.pages[0];
    EXPECT_EQ(page.crop_box, page.media_box);
    EXPECT_FALSE(page.trim_box || page.bleed_box || page.art_box || page.bleed_margins);
}

TEST_F(InspectPdfFile, BoxNumbersThroughReferences) {
    PdfBuilder pdf;
    // Reserving both first gives them numbers 1 and 2, which the literal 2 0 R below depends on,
    // while their bodies wait until the page number is known.
    const int catalog = pdf.reserve();
    const int pages = pdf.reserve();
    const int width = pdf.add("595.5");
    // Both levels are indirect: the page refers to the array, and the array refers to its third
    // number.
    const int box = pdf.add("[0 0 " + std::to_string(width) + " 0 R 842]");
    const int page =
        pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox " + std::to_string(box) + " 0 R >>");
    pdf.set(catalog, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(pages, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
    const auto report = inspect_ok(pdf.build(catalog));
    ASSERT_EQ(report.pages.size(), 1U);
    EXPECT_EQ(report.pages[0].media_box, (PdfBox{0, 0, 595.5, 842}));
}

// A two-level page tree whose attributes live on the root node.
std::string inherited_tree_pdf(const std::string& root_entries, const std::string& kid_entries) {
    // Objects 1 to 5 are the catalog, the root, a middle node and two pages. Page 4 has no
    // attributes of its own, so it must inherit them; page 5 sets its own Rotate and MediaBox.
    PdfBuilder pdf;
    const int catalog = pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 2 " + root_entries + " >>");
    pdf.add("<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2 " + kid_entries + " >>");
    pdf.add("<< /Type /Page /Parent 3 0 R >>");
    pdf.add("<< /Type /Page /Parent 3 0 R /Rotate 180 /MediaBox [0 0 100 100] >>");
    return pdf.build(catalog);
}

TEST_F(InspectPdfFile, AttributesAreInheritedFromAncestors) {
    const auto report =
        inspect_ok(inherited_tree_pdf("/MediaBox [0 0 612 792] /Rotate 90", "/CropBox [1 1 2 2]"));
    ASSERT_EQ(report.pages.size(), 2U);
    EXPECT_EQ(report.pages[0].media_box, (PdfBox{0, 0, 612, 792}));
    // Page 4 takes its crop box from the middle node and its media box from the root one level
    // higher, so each attribute is searched for separately. The corners 1 1 and 2 2 give a width
    // and height of 1.
    EXPECT_EQ(report.pages[0].crop_box, (PdfBox{1, 1, 1, 1}));
    EXPECT_EQ(report.pages[0].rotation, 90);
    EXPECT_EQ(report.pages[1].media_box, (PdfBox{0, 0, 100, 100}));
    EXPECT_EQ(report.pages[1].rotation, 180);
}

TEST_F(InspectPdfFile, ParentCycleEndsTheSearch) {
    // The page's Parent chain loops between two nodes that have no MediaBox.
    PdfBuilder pdf;
    const int catalog = pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    // This node lists the page as a kid and has a MediaBox, but the page names object 4 as its
    // parent. The expected error shows that inheritance follows Parent links and not the path by
    // which the page was reached.
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 10 10] >>");
    pdf.add("<< /Type /Page /Parent 4 0 R /Rotate 90 >>");
    pdf.add("<< /Type /Pages /Parent 5 0 R >>");
    pdf.add("<< /Type /Pages /Parent 4 0 R >>");
    const auto report = inspect(pdf.build(catalog));
    ASSERT_FALSE(report);
    EXPECT_EQ(report.error(), "Page is missing MediaBox");
}

TEST_F(InspectPdfFile, ParentCycleStillFindsNearerAttributes) {
    PdfBuilder pdf;
    const int catalog = pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add("<< /Type /Page /Parent 4 0 R >>");
    // The MediaBox is found on the first ancestor, before the loop closes. No node has a Rotate,
    // so that search goes round 4, 5 and back to 4, and has to end there with the default of 0.
    pdf.add("<< /Type /Pages /Parent 5 0 R /MediaBox [0 0 50 60] >>");
    pdf.add("<< /Type /Pages /Parent 4 0 R >>");
    const auto report = inspect_ok(pdf.build(catalog));
    ASSERT_EQ(report.pages.size(), 1U);
    EXPECT_EQ(report.pages[0].media_box, (PdfBox{0, 0, 50, 60}));
    EXPECT_EQ(report.pages[0].rotation, 0);
}

TEST_F(InspectPdfFile, MissingMediaBoxFailsTheInspection) {
    // A malformed MediaBox is treated like an absent one, with the same text. There is no default
    // page size, so the whole inspection fails.
    for (const std::string entries : {"", "/MediaBox [0 0 612]", "/MediaBox (A4)",
                                      "/MediaBox [0 0 612 /x]", "/MediaBox 99 0 R"}) {
        const auto report = inspect(single_page_pdf(entries));
        ASSERT_FALSE(report) << entries;
        EXPECT_EQ(report.error(), "Page is missing MediaBox");
    }
}

TEST_F(InspectPdfFile, DocumentWithoutPages) {
    PdfBuilder pdf;
    const int catalog = pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
    const auto report = inspect_ok(pdf.build(catalog));
    EXPECT_TRUE(report.pages.empty());
    EXPECT_TRUE(report.inspection_complete);
    EXPECT_EQ(report.limitations.size(), 6U);
}

TEST_F(InspectPdfFile, ContentOverBudgetIsALimitation) {
    PdfBuilder pdf;
    const int catalog = pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /Contents [6 0 R 6 0 R] >>");
    // Page 1 exceeds the budget by one byte in a single stream. Page 2 refers twice to a stream of
    // half the budget: the halves alone come to no more than the budget, and the line feed after
    // each takes the sum one or two bytes over it. Repeated references therefore count each time.
    pdf.add_stream("/Filter /FlateDecode",
                   testing::flate(std::string(page_content_budget + 1, ' ')));
    pdf.add_stream("/Filter /FlateDecode",
                   testing::flate(std::string(page_content_budget / 2, ' ')));
    const auto report = inspect_ok(pdf.build(catalog));
    ASSERT_EQ(report.pages.size(), 2U);
    EXPECT_FALSE(report.inspection_complete);
    // Two page entries in page order, then the six standing ones. Both pages stay in the report
    // although neither content was read.
    ASSERT_EQ(report.limitations.size(), 8U);
    EXPECT_EQ(report.limitations[0],
              "Page 1 content could not be read; its ink and asset inventory may be incomplete.");
    EXPECT_EQ(report.limitations[1],
              "Page 2 content could not be read; its ink and asset inventory may be incomplete.");
}

TEST_F(InspectPdfFile, UndecodableContentIsALimitation) {
    // The stream itself is readable, but its string operand never closes. The resulting text
    // differs from the one for data a filter fails to decode, which names the ink and asset
    // inventory.
    const auto report = inspect_ok(single_page_pdf(letter, "0 g (unterminated"));
    EXPECT_FALSE(report.inspection_complete);
    EXPECT_EQ(report.limitations[0],
              "Page 1 content could not be decoded; results may be incomplete.");
}

TEST_F(InspectPdfFile, FileNameAndVersion) {
    auto report = inspect(single_page_pdf(letter), "Job 12.pdf");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->file_name, "Job 12.pdf");
    // The constructor argument sets the version the report must show. A tree without pages is
    // enough, as no MediaBox is then required.
    PdfBuilder pdf("2.0");
    const int catalog = pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
    report = inspect(pdf.build(catalog), "v2.pdf");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->pdf_version, "PDF 2.0");
}

TEST_F(InspectPdfFile, ReportsTheSameJsonTwice) {
    const std::string bytes = single_page_pdf(letter + " /TrimBox [1 1 2 2]", "q Q");
    const auto first = inspect(bytes);
    const auto second = inspect(bytes);
    ASSERT_TRUE(first && second);
    // Both runs use the same file name, so the whole JSON text must match, including the order of
    // its entries.
    EXPECT_EQ(report_to_json(*first), report_to_json(*second));
}

struct LoadErrorCase {
    const char* label;
    std::string bytes;
    // Only the start is compared, because the words after the colon come from the underlying
    // failure and are not fixed here.
    std::string expected_start;
};

TEST_F(InspectPdfFile, UnloadableFilesGiveOneErrorText) {
    std::string truncated = single_page_pdf(letter, "0 g");
    // Forty bytes leave out the end of the file, where a PDF keeps its cross-reference table and
    // trailer.
    truncated.resize(40);
    const LoadErrorCase cases[] = {
        {"empty", "", "This file is empty, so it is not a PDF."},
        {"not_a_pdf", "Hello, this is plain text.\n", "This file could not be read as a PDF: "},
        {"truncated", truncated, "This file could not be read as a PDF: "},
    };
    for (const auto& sample : cases) {
        const auto report = inspect(sample.bytes, std::string(sample.label) + ".pdf");
        ASSERT_FALSE(report) << sample.label;
        // substr shortens its count when the text is shorter than the prefix, so a short error
        // fails the comparison and does not throw.
        EXPECT_EQ(report.error().substr(0, sample.expected_start.size()), sample.expected_start)
            << sample.label << ": " << report.error();
        EXPECT_EQ(report.error().back(), '.') << report.error();
    }
}

TEST_F(InspectPdfFile, PathsThatAreNoFilesGiveSystemErrors) {
    auto report = inspect_pdf_file((dir_.path() / "missing.pdf").string());
    ASSERT_FALSE(report);
    // Numbers 2 and 21 are ENOENT and EISDIR on Linux. These texts stand alone, without the
    // sentence about reading the file as a PDF.
    EXPECT_EQ(report.error(), "No such file or directory (os error 2)");
    report = inspect_pdf_file(dir_.path().string());
    ASSERT_FALSE(report);
    EXPECT_EQ(report.error(), "Is a directory (os error 21)");
}

// Whatever fails inside the object model or the engine reaches the user as
// one sentence of ours, the failure's own text inside it.
TEST(UnreadablePdfText, IsOneSentenceAroundTheFailure) {
    struct Case {
        const char* label;
        // An exception_ptr keeps the concrete type, so one array can hold both runtime_error and
        // QPDFExc, and rethrowing it lets unreadable_pdf_text tell them apart through a
        // std::exception reference.
        std::exception_ptr error;
        std::string text;
    };
    const auto thrown = [](auto error) { return std::make_exception_ptr(error); };
    // Trailing white space goes before punctuation is judged: "bad token \n" ends as "bad token."
    // while a text ending in a question mark gets no full stop. For a QPDFExc only the message
    // detail is used, leaving out path, object and offset. The password code replaces the whole
    // sentence.
    const Case cases[] = {
        {"fragment", thrown(std::runtime_error("unexpected end of data")),
         "This file could not be read as a PDF: unexpected end of data."},
        {"fragment_with_line_end", thrown(std::runtime_error("bad token \n")),
         "This file could not be read as a PDF: bad token."},
        {"ends_with_a_question", thrown(std::runtime_error("is this a PDF?")),
         "This file could not be read as a PDF: is this a PDF?"},
        {"system_error", thrown(std::runtime_error("Input/output error (os error 5)")),
         "This file could not be read as a PDF: Input/output error (os error 5)."},
        {"object_model_error_without_file_and_offset",
         thrown(QPDFExc(qpdf_e_damaged_pdf, "/tmp/job.pdf", "object 5 0", 123, "expected endobj")),
         "This file could not be read as a PDF: expected endobj."},
        {"password", thrown(QPDFExc(qpdf_e_password, "/tmp/job.pdf", "", 0, "invalid password")),
         "This PDF is protected by a password and cannot be inspected."},
    };
    for (const auto& sample : cases) {
        SCOPED_TRACE(sample.label);
        try {
            std::rethrow_exception(sample.error);
        } catch (const std::exception& error) {
            EXPECT_EQ(unreadable_pdf_text(error), sample.text);
        }
    }
}

class PageContentAssembly : public ::testing::Test {
protected:
    // Returns the joined content and hands the status back through result. Only the first page is
    // assembled.
    std::string assemble(const std::string& bytes, PageContent& result) {
        auto document = PdfDocument::load(dir_.write("content.pdf", bytes).string());
        EXPECT_TRUE(document.has_value());
        std::string content;
        result = assemble_page_content(*document, document->page_ids().at(0), content);
        return content;
    }
    TempDir dir_;
};

TEST_F(PageContentAssembly, StreamsAreJoinedWithLineFeedsAndUnknownFiltersTakenRaw) {
    PdfBuilder pdf;
    const int catalog = pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    // Object 9 does not exist, (x) is a string and object 7 is a plain dictionary, so these three
    // add nothing, not even a line feed. The empty stream 6 does add one, hence the two line feeds
    // at the end of the expected text.
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] "
            "/Contents [4 0 R 9 0 R 5 0 R (x) 6 0 R 7 0 R] >>");
    pdf.add_stream("/Filter /FlateDecode", testing::flate("0 g"));
    pdf.add_stream("/Filter /JBIG2Decode", "1 G");
    pdf.add_stream("", "");
    pdf.add("<< /NotA /Stream >>");
    // Starts at a value other than the expected one, so the check passes only if the call sets it.
    PageContent result = PageContent::unreadable;
    EXPECT_EQ(assemble(pdf.build(catalog), result), "0 g\n1 G\n\n");
    EXPECT_EQ(result, PageContent::whole);
}

TEST_F(PageContentAssembly, ContentsThroughAReferenceToAnArray) {
    PdfBuilder pdf;
    const int catalog = pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] /Contents 4 0 R >>");
    // Contents leads to an array and not to a stream, and the stream named twice in it is joined
    // twice.
    pdf.add("[5 0 R 5 0 R]");
    pdf.add_stream("", "q Q");
    PageContent result = PageContent::unreadable;
    EXPECT_EQ(assemble(pdf.build(catalog), result), "q Q\nq Q\n");
    EXPECT_EQ(result, PageContent::whole);
}

// A zlib stream of stored deflate blocks holding `data`, followed by a block
// whose header names the reserved block type: inflating it fails there.
std::string deflate_broken_after(const std::string& data) {
    // A zlib header: 0x78 names deflate with a 32 KiB window, and 0x01 makes the pair, read as
    // 30721, a multiple of 31 as the format demands.
    std::string stream = "\x78\x01";
    // A stored block has a 16-bit length, so it can hold at most 65535 bytes.
    constexpr std::size_t block = 60'000;
    for (std::size_t at = 0; at < data.size(); at += block) {
        const std::size_t length = std::min(block, data.size() - at);
        stream.push_back('\0'); // not final, stored
        // Writes 16 bits with the low byte first, as deflate requires: 60000, or 0xEA60, becomes
        // 0x60 0xEA.
        const auto put = [&stream](std::size_t value) {
            stream.push_back(static_cast<char>(value & 0xFF));
            stream.push_back(static_cast<char>((value >> 8) & 0xFF));
        };
        put(length);
        // The length is followed by its complement, 0x159F for 0xEA60. An inflater rejects the
        // block if the two disagree, which would move the failure ahead of the data.
        put(length ^ 0xFFFF);
        stream.append(data, at, length);
    }
    stream.push_back('\x07'); // final, reserved type
    // Input continues after the bad header, so inflating stops at the block type and not for lack
    // of bytes.
    stream.append(20, '\0');
    return stream;
}

// Content whose filter the object model applies but whose data breaks never
// makes a complete report; what decoded before the break is still read.
TEST(BrokenContent, ContentThatDoesNotDecodeLeavesTheReportIncomplete) {
    std::string painting;
    for (int row = 0; row < 4000; ++row) {
        // Each line sets a CMYK fill and paints one rectangle, so it stands on its own. Row 1234
        // gives "0.4 0 0 0 k 70 77 3 2 re f".
        painting += "0." + std::to_string(row % 10) + " 0 0 0 k " + std::to_string(row % 97) + " " +
                    std::to_string(row % 89) + " 3 2 re f\n";
    }
    const std::string whole = testing::flate(painting);
    std::string random_bytes(600, '\0');
    for (std::size_t index = 0; index < random_bytes.size(); ++index) {
        // A fixed formula gives the same bytes on each run. The first is 0, which does not name
        // deflate in its low four bits, so the data already fails at the zlib header.
        random_bytes[index] = static_cast<char>((index * 2654435761U >> 7) & 0xFF);
    }
    // Cuts just after the first line end at or past the middle, so the decoded part ends with a
    // finished operation and must yield colors.
    const std::string first_half = painting.substr(0, painting.find('\n', painting.size() / 2) + 1);
    const struct {
        const char* what;
        std::string data;
        bool complete;
        std::optional<bool> paints; // nothing where a cut may fall inside an operation
    } cases[] = {
        {"valid deflate data", whole, true, true},
        {"random bytes declared as deflate", random_bytes, false, false},
        {"deflate data broken in the middle", deflate_broken_after(first_half), false, true},
        {"deflate data cut short", whole.substr(0, whole.size() / 2), false, std::nullopt},
    };
    for (const auto& test : cases) {
        PdfBuilder pdf;
        pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
        pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>");
        pdf.add_stream("/Filter /FlateDecode", test.data);
        TempDir dir;
        // The catalog was added first and is therefore object 1.
        const auto report = inspect_pdf_file(dir.write("broken.pdf", pdf.build(1)));
        ASSERT_TRUE(report) << test.what;
        EXPECT_EQ(report->inspection_complete, test.complete) << test.what;
        const bool says_so =
            std::find(report->limitations.begin(), report->limitations.end(),
                      "Page 1 content could not be decoded; its ink and asset inventory may be "
                      "incomplete.") != report->limitations.end();
        // The limitation must appear exactly when the report is incomplete, so the valid case also
        // proves its absence.
        EXPECT_EQ(says_so, !test.complete) << test.what;
        if (test.paints) {
            EXPECT_EQ(!report->colors.empty(), *test.paints) << test.what;
        }
    }
}

} // namespace
} // namespace veltrine::inspector
