// The facts a PDF/X check reads: transparency the content uses, the actions
// a document holds, encryption and the trailer ID.
#include "pdf_builder.hpp"

#include <veltrine/inspector/inspect_pdf_file.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrine::inspector {
namespace {

using testing::PdfBuilder;
using testing::TempDir;

// One page drawing `content` with `resources`; objects 5 and on are `extra`.
DocumentInspection inspect_page(const std::string& content, const std::string& resources,
                                const std::string& page_entries = "",
                                const std::string& catalog_entries = "",
                                const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R " + catalog_entries + " >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources " +
            resources + " " + page_entries + " >>");
    pdf.add_stream("", content);
    for (const auto& [dictionary, data] : extra) {
        if (data.empty() && dictionary.starts_with("<<")) {
            pdf.add(dictionary);
        } else {
            pdf.add_stream(dictionary, data);
        }
    }
    TempDir dir;
    auto report = inspect_pdf_file(dir.write("facts.pdf", pdf.build(1)));
    EXPECT_TRUE(report) << report.error();
    return report.value_or(DocumentInspection{});
}

TEST(PdfxFacts, TransparencyInUse) {
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 1 1]";
    const std::string image = "/Type /XObject /Subtype /Image /Width 1 /Height 1 "
                              "/ColorSpace /DeviceGray /BitsPerComponent 8";
    const struct {
        const char* what;
        std::string content;
        std::string resources;
        std::string page_entries;
        std::vector<std::pair<std::string, std::string>> extra;
        std::vector<TransparencyUse> expected;
    } cases[] = {
        {"a blend mode", "/G0 gs", "<< /ExtGState << /G0 << /BM /Multiply >> >> >>", "", {},
         {{1, "blend_mode", "Multiply"}}},
        {"the first of a list of blend modes", "/G0 gs",
         "<< /ExtGState << /G0 << /BM [/Screen /Normal] >> >> >>", "", {},
         {{1, "blend_mode", "Screen"}}},
        {"Normal, Compatible, opaque and no mask are no transparency", "/G0 gs /G1 gs",
         "<< /ExtGState << /G0 << /BM /Normal /CA 1 /ca 1.0 /SMask /None >> /G1 << /BM "
         "/Compatible >> >> >>",
         "",
         {},
         {}},
        {"alpha below 1, for strokes and fills", "/G0 gs",
         "<< /ExtGState << /G0 << /CA 0.3 /ca 0.75 >> >> >>", "", {},
         {{1, "constant_alpha", "0.3"}, {1, "constant_alpha", "0.75"}}},
        {"a soft mask in a graphics state", "/G0 gs",
         "<< /ExtGState << /G0 << /SMask << /S /Luminosity /G 5 0 R >> >> >> >>", "",
         {{form, "0 g"}}, {{1, "soft_mask", std::nullopt}}},
        {"a graphics state that is never set", "0 0 1 1 re f",
         "<< /ExtGState << /G0 << /BM /Multiply >> >> >>", "", {}, {}},
        {"a form drawn as a transparency group", "/F0 Do", "<< /XObject << /F0 5 0 R >> >>", "",
         {{form + " /Group << /S /Transparency >>", "0 g"}}, {{1, "group", std::nullopt}}},
        {"an image with a soft mask", "/I0 Do", "<< /XObject << /I0 5 0 R >> >>", "",
         {{image + " /SMask 6 0 R", "x"}, {image, "x"}}, {{1, "soft_mask", std::nullopt}}},
        {"the page as a transparency group", "", "<< >>", "/Group << /S /Transparency >>", {},
         {{1, "group", std::nullopt}}},
    };
    for (const auto& test : cases) {
        const auto report =
            inspect_page(test.content, test.resources, test.page_entries, "", test.extra);
        EXPECT_EQ(report.transparency, test.expected) << test.what;
    }
}

TEST(PdfxFacts, ActionsWhereverTheySit) {
    const std::string script = "<< /S /JavaScript /JS (app.alert(1)) >>";
    const struct {
        const char* what;
        std::string page_entries;
        std::string catalog_entries;
        std::vector<std::pair<std::string, std::string>> extra;
        std::vector<ActionUse> expected;
    } cases[] = {
        {"a script on opening", "", "/OpenAction " + script, {},
         {{"JavaScript", "open_action", std::nullopt}}},
        {"a destination on opening is no action", "", "/OpenAction [3 0 R /Fit]", {}, {}},
        {"document scripts in the name tree", "",
         "/Names << /JavaScript << /Names [(init) " + script + "] >> >>", {},
         {{"JavaScript", "document_script", std::nullopt}}},
        {"an empty name tree holds no script", "", "/Names << /JavaScript << /Names [] >> >>", {},
         {}},
        {"document events, with a chained action", "",
         "/AA << /WC << /S /Named /N /Print /Next [" + script + "] >> >>", {},
         {{"JavaScript", "document_event", std::nullopt},
          {"Named", "document_event", std::nullopt}}},
        {"page events", "/AA << /O " + script + " >>", "", {}, {{"JavaScript", "page_event", 1}}},
        {"a link's action and an annotation's events",
         "/Annots [<< /Subtype /Link /Rect [0 0 1 1] /A << /S /URI /URI (https://example.org) "
         ">> >> << /Subtype /Widget /Rect [0 0 1 1] /AA << /K " +
             script + " >> >>]",
         "",
         {},
         {{"JavaScript", "annotation_event", 1}, {"URI", "annotation", 1}}},
        {"a form field's events, below its parent", "",
         "/AcroForm << /Fields [5 0 R] >>",
         {{"<< /T (parent) /Kids [6 0 R] >>", ""},
          {"<< /T (child) /AA << /C " + script + " >> >>", ""}},
         {{"JavaScript", "form_field_event", std::nullopt}}},
        {"an action chained to itself ends", "", "/OpenAction 5 0 R",
         {{"<< /S /GoTo /D [3 0 R /Fit] /Next 5 0 R >>", ""}},
         {{"GoTo", "open_action", std::nullopt}}},
    };
    for (const auto& test : cases) {
        const auto report = inspect_page("", "<< >>", test.page_entries, test.catalog_entries,
                                         test.extra);
        EXPECT_EQ(report.actions, test.expected) << test.what;
    }
}

TEST(PdfxFacts, EncryptionAndTrailerId) {
    PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
    TempDir dir;
    auto report = inspect_pdf_file(dir.write("no-id.pdf", pdf.build(1)));
    ASSERT_TRUE(report) << report.error();
    EXPECT_FALSE(report->encrypted);
    EXPECT_EQ(report->trailer_id, std::nullopt);

    pdf.trailer_entries("/ID [<0A1b> (ok)]");
    report = inspect_pdf_file(dir.write("id.pdf", pdf.build(1)));
    ASSERT_TRUE(report) << report.error();
    EXPECT_EQ(report->trailer_id, (std::vector<std::string>{"0a1b", "6f6b"}));

    pdf.trailer_entries("/ID [<0A1b>]");
    report = inspect_pdf_file(dir.write("half-id.pdf", pdf.build(1)));
    ASSERT_TRUE(report) << report.error();
    EXPECT_EQ(report->trailer_id, std::nullopt) << "an ID is two strings";
}

} // namespace
} // namespace veltrine::inspector
