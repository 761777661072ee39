// Annotations that print, page by page, and the limit on how many are listed.
#include "annotations/printing_annotations.hpp"
#include "pdf_builder.hpp"

#include <veltrine/inspector/inspect_pdf_file.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace veltrine::inspector {
namespace {

using testing::PdfBuilder;
using testing::TempDir;

// Appearance forms every fixture holds: object 3 draws a square, object 4
// has a bounding box without area, object 5 is no form at all.
const std::string drawn = "<< /N 3 0 R >>";
const std::string empty_box = "<< /N 4 0 R >>";

// Pages whose /Annots arrays hold the given entries (written in place).
DocumentInspection inspect_annotations(const std::vector<std::string>& annots_per_page) {
    PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    const int pages = pdf.reserve();
    pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 10 10 re f");
    pdf.add_stream("/Type /XObject /Subtype /Form /BBox [5 5 5 20]", "");
    pdf.add("<< /Kind /NotAForm >>");
    std::string kids;
    for (const auto& annots : annots_per_page) {
        const int page = pdf.add("<< /Type /Page /Parent " + std::to_string(pages) +
                                 " 0 R /MediaBox [0 0 200 200] /Annots [" + annots + "] >>");
        kids += std::to_string(page) + " 0 R ";
    }
    pdf.set(pages, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                       std::to_string(annots_per_page.size()) + " >>");
    TempDir dir;
    auto report = inspect_pdf_file(dir.write("annotations.pdf", pdf.build(1)));
    EXPECT_TRUE(report) << report.error();
    return report.value_or(DocumentInspection{});
}

std::string annotation(const std::string& subtype, int flags, const std::string& rect,
                       const std::string& more = "/AP " + drawn) {
    return "<< /Type /Annot /Subtype /" + subtype + " /F " + std::to_string(flags) + " /Rect [" +
           rect + "] " + more + " >> ";
}

TEST(PrintingAnnotations, PrintFlagWithoutHiddenInPageOrder) {
    const auto report = inspect_annotations({
        annotation("Stamp", 4, "10 20 110 70") +                             // prints
            annotation("Stamp", 0, "0 0 10 10") +                            // no Print flag
            annotation("Stamp", 4 | 2, "0 0 10 10") +                        // Hidden
            annotation("Popup", 4, "0 0 10 10") +                            // pop-ups never print
            "<< /Subtype /Text /Rect [0 0 1 1] /AP " + drawn + " >> " +      // no flags at all
            "<< /Subtype /Square /F 4 /Rect [0 0 1] /AP " + drawn + " >> " + // no usable rectangle
            "<< /F 4 /Rect [0 0 1 1] /AP " + drawn + " >> " +                // no subtype
            "42 ",
        "",
        // A widget that prints, its rectangle written corner to corner the
        // other way round; Print with ReadOnly-like other bits still prints.
        annotation("Widget", 4 | 64 | 128, "150 90 50 30"),
        // NoView keeps an annotation off the screen, not off the paper.
        annotation("Stamp", 4 | 32, "0 0 10 10"),
    });
    ASSERT_EQ(report.printing_annotations.size(), 3U);
    EXPECT_EQ(report.printing_annotations[0].page, 1U);
    EXPECT_EQ(report.printing_annotations[0].kind, "Stamp");
    EXPECT_EQ(report.printing_annotations[0].bbox, (PdfBox{10, 20, 100, 50}));
    EXPECT_EQ(report.printing_annotations[1].page, 3U);
    EXPECT_EQ(report.printing_annotations[1].kind, "Widget");
    EXPECT_EQ(report.printing_annotations[1].bbox, (PdfBox{50, 30, 100, 60}));
    EXPECT_EQ(report.printing_annotations[2].page, 4U);
    EXPECT_TRUE(report.inspection_complete);
}

// Only an annotation with something to draw puts marks on paper.
TEST(PrintingAnnotations, OnlyAnAppearanceWithAnAreaPrints) {
    const struct {
        const char* what;
        std::string entries;
        bool prints;
    } cases[] = {
        {"a Link without an appearance", "/Border [0 0 0]", false},
        {"a Link with an appearance", "/AP " + drawn, true},
        {"an appearance box without area", "/AP " + empty_box, false},
        {"an appearance that is no form", "/AP << /N 5 0 R >>", false},
        {"/AP without a normal appearance", "/AP << /D 3 0 R >>", false},
        {"a state dictionary with /AS picking a drawn state",
         "/AS /On /AP << /N << /On 3 0 R /Off 4 0 R >> >>", true},
        {"a state dictionary with /AS picking an empty state",
         "/AS /Off /AP << /N << /On 3 0 R /Off 4 0 R >> >>", false},
        {"a state dictionary without /AS", "/AP << /N << /On 3 0 R >> >>", false},
        {"/AS naming a state that is not there", "/AS /Yes /AP << /N << /On 3 0 R >> >>", false},
    };
    for (const auto& test : cases) {
        for (const char* subtype : {"Link", "Widget"}) {
            const auto report =
                inspect_annotations({annotation(subtype, 4, "0 0 10 10", test.entries)});
            EXPECT_EQ(report.printing_annotations.size(), test.prints ? 1U : 0U)
                << subtype << ": " << test.what;
        }
    }
    // A popup never prints, whatever its appearance; a hidden stamp neither.
    EXPECT_TRUE(
        inspect_annotations({annotation("Popup", 4, "0 0 10 10")}).printing_annotations.empty());
    EXPECT_TRUE(inspect_annotations({annotation("Stamp", 4 | 2, "0 0 10 10")})
                    .printing_annotations.empty());
}

TEST(PrintingAnnotations, PastTheLimitTheRestAreCountedAsALimitation) {
    std::string many;
    for (std::size_t index = 0; index <= printing_annotation_limit; ++index) {
        many += annotation("Stamp", 4, "0 0 1 1");
    }
    const auto report = inspect_annotations({many});
    EXPECT_EQ(report.printing_annotations.size(), printing_annotation_limit);
    EXPECT_FALSE(report.inspection_complete);
    EXPECT_NE(std::find(report.limitations.begin(), report.limitations.end(),
                        "Printing annotations exceed the 10,000-annotation inspection limit."),
              report.limitations.end());
}

} // namespace
} // namespace veltrine::inspector
