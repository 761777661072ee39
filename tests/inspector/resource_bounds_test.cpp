// Documents built to make the engine allocate or loop without end: forms
// drawn by forms many times over, saved states by the million, image
// placements, decompression bombs and page trees of absurd shapes. Each
// inspection must end with the limitation or error that says what was left out.
#include "assets/images.hpp"
#include "colors/color_inventory.hpp"
#include "colors/pdf_function.hpp"
#include "content/content_scan.hpp"
#include "graphics/save_stack.hpp"
#include "icc/record_icc_profile.hpp"
#include "page_content.hpp"
#include "pdf/page_tree_shape.hpp"
#include "pdf_builder.hpp"

#include <veltrine/inspector/inspect_pdf_file.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace veltrine::inspector {
namespace {

using testing::PdfBuilder;
using testing::TempDir;

// The whole length is reserved first, so the large repetitions used below are built without
// repeated reallocation. Zero times gives an empty string.
std::string repeat(const std::string& text, std::size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// /Length counts the data alone, not the newline put before endstream. The data goes in as given,
// so an entry such as /Filter must describe bytes that are already encoded.
std::string stream(const std::string& entries, const std::string& data) {
    return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

// The data is deflated before stream measures it, so /Length is the compressed size. This is what
// lets a small file hold content that inflates past a limit.
std::string compressed_stream(const std::string& entries, const std::string& data) {
    return stream(entries + " /Filter /FlateDecode", testing::flate(data));
}

// A one-page letter document: catalog 1, pages 2, page 3, content 4, then
// `objects` from 5 on.
std::string page_document(const std::string& content, const std::string& resources,
                          const std::vector<std::string>& objects = {},
                          const std::string& catalog_entries = "") {
    // Object numbers follow the order of the add calls, and the dictionaries refer to one another
    // by fixed numbers, such as 3 0 R for the page. Adding an object ahead of these, or swapping
    // two, would break those references. The first element of objects becomes 5, the second 6, and
    // callers write their resources to match.
    PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R " + catalog_entries + " >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources " +
            resources + " >>");
    pdf.add(compressed_stream("", content));
    for (const auto& object : objects) {
        pdf.add(object);
    }
    return pdf.build(1);
}

// One pixel of grey with no sample data. The tests that draw it look at where and how often it is
// placed, and an image fills the unit square of the current matrix, so without scaling its box is
// 0, 0, 1, 1.
const std::string image_object =
    stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
           "/BitsPerComponent 8",
           "");

// Twelve distinct forms, 5 to 16, each drawing the next sixteen times: 16^9
// form scans within the depth limit, no form drawing itself.
std::string fanned_out_forms() {
    // The content is the same text in every form, because the name /Next is looked up in the
    // form's own resources and leads to the next object number. Each form also fills sixteen
    // rectangles, which is why the case using this document expects the region limit to be
    // reported beside the form budget and the nesting depth.
    std::vector<std::string> forms;
    for (int number = 5; number <= 16; ++number) {
        forms.push_back(
            stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << "
                   "/Next " +
                       std::to_string(number + 1) + " 0 R >> >>",
                   repeat("0 0 1 1 re f /Next Do\n", 16)));
    }
    // This is object 17, which form 16 names as /Next. It is an empty dictionary and not a form,
    // so the chain ends here.
    forms.push_back("<< >>");
    return page_document("/Next Do", "<< /XObject << /Next 5 0 R >> >>", forms);
}

// A page tree whose only page lies `levels` nodes below the root.
std::string page_tree_chain(int levels) {
    // The nodes are objects 2 to levels + 2 and the page comes right after them. With levels = 1,
    // node 2 lists node 3, node 3 lists page 4, and the page names 3 as its parent. With levels =
    // 0 the root holds the page directly. The root has no /Parent entry.
    PdfBuilder pdf;
    const int catalog = pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    for (int level = 0; level <= levels; ++level) {
        const int number = 2 + level;
        pdf.add("<< /Type /Pages /Kids [" + std::to_string(number + 1) + " 0 R] /Count 1" +
                (level > 0 ? " /Parent " + std::to_string(number - 1) + " 0 R" : "") + " >>");
    }
    pdf.add("<< /Type /Page /Parent " + std::to_string(levels + 2) +
            " 0 R /MediaBox [0 0 612 792] >>");
    return pdf.build(catalog);
}

// Nodes 2 to levels + 1 each list the next twice: 2^levels pages counted by
// path.
std::string shared_page_tree_branches(int levels) {
    // With levels = 2, node 2 lists node 3 twice and node 3 lists page 4 twice, so one page object
    // is reached by four paths. Every node says /Count 2 whatever lies beneath it. The ten-level
    // case still expects 1024 pages, so the expected number follows the /Kids entries and not
    // /Count.
    PdfBuilder pdf;
    const int catalog = pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    const int last = levels + 1;
    for (int number = 2; number <= last; ++number) {
        const std::string next = std::to_string(number + 1) + " 0 R";
        pdf.add("<< /Type /Pages /Kids [" + next + " " + next + "] /Count 2 >>");
    }
    pdf.add("<< /Type /Page /Parent " + std::to_string(last) + " 0 R /MediaBox [0 0 612 792] >>");
    return pdf.build(catalog);
}

// The root lists node 3 twice; node 3 holds three pages 100, 200 and 300
// points wide. Readers list the three pages twice.
std::string branch_listed_twice() {
    // The objects are the catalog 1, the root 2, the shared node 3, pages 4 to 6, their common
    // content 7 and the font 8. The pages have no /Resources of their own, so /F1 in the content
    // can be found only through node 3. The differing widths let a test tell which page object
    // stands at which position.
    PdfBuilder pdf;
    const int catalog = pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 6 >>");
    pdf.add("<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R 6 0 R] /Count 3 "
            "/Resources << /Font << /F1 8 0 R >> >> >>");
    for (const int width : {100, 200, 300}) {
        pdf.add("<< /Type /Page /Parent 3 0 R /MediaBox [0 0 " + std::to_string(width) +
                " 100] /Contents 7 0 R >>");
    }
    pdf.add_stream("", "BT /F1 1 Tf ET");
    pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return pdf.build(catalog);
}

struct BoundCase {
    // The label becomes part of the test name, so it may hold only letters, digits and underscores
    // and must be unique within its suite.
    const char* label;
    std::string pdf;
    // The limitations before the six fixed notes.
    std::vector<std::string> limitations;
};

// GoogleTest builds a new fixture for each parameter, so the cases do not share a TempDir object
// although they write the same file name.
class ResourceBounds : public ::testing::TestWithParam<BoundCase> {
protected:
    TempDir dir_;
};

TEST_P(ResourceBounds, EndsWithTheLimitationsThatSayWhatWasLeftOut) {
    const auto report = inspect_pdf_file(dir_.write("bound.pdf", GetParam().pdf).string());
    ASSERT_TRUE(report.has_value()) << report.error();
    // This has to stop the test when it fails, because end() - 6 below would otherwise point
    // before the start of the list.
    ASSERT_GE(report->limitations.size(), 6U);
    // Everything ahead of the last six notes is compared as a whole list, so the order counts, and
    // so does a message given twice.
    EXPECT_EQ(std::vector<std::string>(report->limitations.begin(), report->limitations.end() - 6),
              GetParam().limitations);
    // The six fixed notes do not make an inspection incomplete, but one limitation ahead of them
    // does.
    EXPECT_EQ(report->inspection_complete, GetParam().limitations.empty());
}

// A DeviceN space of `colorants` inks, object 5 (its tint transform 6), that
// the content selects and paints with a thousand times.
std::string device_n_page(int colorants) {
    // Gives names such as "/Ink0 /Ink1 " for two colorants. The space is selected a thousand times
    // over, yet the case with too many colorants expects its limitation once, so the message must
    // not be repeated for each use.
    std::string names;
    for (int index = 0; index < colorants; ++index) {
        names += "/Ink" + std::to_string(index) + " ";
    }
    return page_document(repeat("/CS0 cs 1 scn 0 0 1 1 re f\n", 1000),
                         "<< /ColorSpace << /CS0 5 0 R >> >>",
                         {"[/DeviceN [" + names + "] /DeviceCMYK 6 0 R]",
                          "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1 >>"});
}

// `count` process colours with distinct whole-percent CMYK labels.
std::string distinct_colors(int count) {
    std::string content;
    for (int index = 0; index < count; ++index) {
        // The index is split into three base-100 digits, which become cyan, magenta and yellow,
        // with black held at 0. Index 12345 gives 45, 23 and 1, written as "0.45 0.23 0.01 0 k".
        // The colours repeat only from index 1,000,000 on, so count must not exceed that.
        for (const int percent : {index % 100, index / 100 % 100, index / 10000 % 100}) {
            // Adding 100 and dropping the first digit pads the percentage to two places: 5 becomes
            // 105, then "05", then "0.05". Without the padding it would read 0.5 and collide with
            // 50 percent.
            content += "0." + std::to_string(100 + percent).substr(1) + " ";
        }
        content += "0 k\n";
    }
    return content;
}

// The sizes of most documents are worked out from the limit constants, so they follow when a
// constant changes. The expected messages spell their numbers out, such as 5,000 or 100,000, and
// have to be edited by hand along with it.
INSTANTIATE_TEST_SUITE_P(
    Bounds, ResourceBounds,
    ::testing::Values(
        BoundCase{"forms_drawing_forms_many_times_over",
                  fanned_out_forms(),
                  {"Page 1 draws more form content than the inspection budget; results may be "
                   "incomplete.",
                   "Page 1 has nested forms beyond the inspection depth; results may be "
                   "incomplete.",
                   "Vector color locations exceed the 5,000-region display limit."}},
        BoundCase{"form_that_inflates_past_its_limit",
                  page_document("/Fm0 Do", "<< /XObject << /Fm0 5 0 R >> >>",
                                {compressed_stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1]",
                                                   std::string(page_content_budget + 1, ' '))}),
                  {"Page 1 has a form that could not be read; results may be incomplete."}},
        BoundCase{
            "icc_profile_that_inflates_past_its_limit",
            page_document("", "<< /ColorSpace << /DefaultCMYK [/ICCBased 5 0 R] >> >>",
                          {compressed_stream("/N 4", std::string(icc_decoded_limit + 1, '\0'))}),
            {"Page 1 has a DefaultCMYK ICC profile that could not be read."}},
        BoundCase{"image_placed_past_the_record_limit",
                  page_document(repeat("/Im0 Do ", image_record_limit + 5),
                                "<< /XObject << /Im0 5 0 R >> >>", {image_object}),
                  {"Image placements exceed the 100,000-placement inspection limit."}},
        BoundCase{"inline_image_placed_past_the_record_limit",
                  page_document(repeat("BI /W 1 /H 1 /IM true ID x EI\n", image_record_limit + 5),
                                "<< >>"),
                  {"Image placements exceed the 100,000-placement inspection limit."}},
        BoundCase{"process_colors_past_the_record_limit",
                  page_document(distinct_colors(static_cast<int>(color_record_limit) + 5), "<< >>"),
                  {"Process colors exceed the 100,000-color inspection limit."}},
        BoundCase{"device_space_names_past_the_record_limit",
                  page_document(
                      [] {
                          std::string content;
                          // Each name is different and none is defined in the page's resources, so
                          // every selection brings a new name. Five more than the limit are used,
                          // and one message is expected for all of them.
                          for (std::size_t index = 0; index < color_space_record_limit + 5;
                               ++index) {
                              content += "/Device" + std::to_string(index) + " cs\n";
                          }
                          return content;
                      }(),
                      "<< >>"),
                  {"Color space names exceed the 10,000-name inspection limit."}},
        BoundCase{"device_n_at_the_colorant_limit", device_n_page(devicen_colorant_limit), {}},
        BoundCase{"tint_transforms_past_the_stream_budget",
                  [] {
                      // Distinct sampled tables of the largest size read, one
                      // more than the budget holds.
                      const std::size_t tables = function_stream_budget / function_stream_limit + 1;
                      // The dictionary describes 1,048,576 samples with four outputs of 32 bits,
                      // one output for each pair in /Range. That is 1,048,576 × 4 × 4 = 16,777,216
                      // bytes of table once inflated. The zeros compress to very little, so the
                      // file stays small.
                      const std::string table = compressed_stream(
                          "/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] /Size [1048576] "
                          "/BitsPerSample 32",
                          std::string(function_stream_limit, '\0'));
                      std::string spaces;
                      std::string content;
                      for (std::size_t index = 0; index < tables; ++index) {
                          const std::string name = "/S" + std::to_string(index);
                          // Each ink gets a space and a tint transform object of its own, counted
                          // from 5, the first number free after the page's content. The tables
                          // hold identical bytes but are separate objects, so each space refers to
                          // a stream no other space uses.
                          spaces += name + " [/Separation /Ink" + std::to_string(index) +
                                    " /DeviceCMYK " + std::to_string(5 + index) + " 0 R] ";
                          content += name + " cs\n";
                      }
                      return page_document(content, "<< /ColorSpace << " + spaces + ">> >>",
                                           std::vector<std::string>(tables, table));
                  }(),
                  {"Spot ink tint transforms exceed the inspection budget; some alternates are "
                   "not shown."}},
        BoundCase{"device_n_of_a_thousand_colorants",
                  device_n_page(1000),
                  {"Page 1 has a DeviceN color space with more than 32 colorants; its inks are "
                   "not listed."}}),
    [](const auto& test) { return std::string(test.param.label); });

// Caps bound the records a document may add, never what it is found to use:
// a colour space or spot ink met past a cap is inventoried still.
struct FactCase {
    const char* label;
    std::string pdf;
    // The name that must appear among the report's colour spaces, whatever else is listed there.
    std::string color_space;
    std::string spot_ink; // empty: none expected
};

class FactsPastRecordLimits : public ::testing::TestWithParam<FactCase> {
protected:
    TempDir dir_;
};

TEST_P(FactsPastRecordLimits, AreStillInventoried) {
    const auto report = inspect_pdf_file(dir_.write("facts.pdf", GetParam().pdf).string());
    ASSERT_TRUE(report.has_value()) << report.error();
    // An incomplete report shows that the document did run into a cap. Were a limit raised past
    // the document's size, the lookups below would pass without testing anything.
    EXPECT_FALSE(report->inspection_complete);
    EXPECT_TRUE(std::ranges::find(report->color_spaces, GetParam().color_space) !=
                report->color_spaces.end())
        << GetParam().color_space;
    if (!GetParam().spot_ink.empty()) {
        // The size is asserted first because the next lines index the list. Exactly one ink is
        // expected, used on the document's single page.
        ASSERT_EQ(report->spot_inks.size(), 1U);
        EXPECT_EQ(report->spot_inks[0].name, GetParam().spot_ink);
        EXPECT_EQ(report->spot_inks[0].pages, (PageList{1}));
    }
}

// The tint transform is written inside the array, so a document using this space needs no further
// object for it. Full tint gives 20 percent magenta, 60 percent yellow and 10 percent black.
const std::string gold_separation =
    "[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
    "/C1 [0 0.2 0.6 0.1] /N 1 >>]";

// In both documents the fact looked for comes last in the content, after the limit has been passed
// by five. An inspection that stopped collecting at the cap would miss it.
INSTANTIATE_TEST_SUITE_P(
    Limits, FactsPastRecordLimits,
    ::testing::Values(
        FactCase{
            "separation_image_placed_past_the_image_limit",
            page_document(repeat("/Im0 Do ", image_record_limit + 5) + "/Im1 Do",
                          "<< /XObject << /Im0 5 0 R /Im1 6 0 R >> >>",
                          {image_object, stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 "
                                                "/ColorSpace " +
                                                    gold_separation + " /BitsPerComponent 8",
                                                "")}),
            "Separation", "Gold"},
        FactCase{"device_space_selected_past_the_name_limit",
                 page_document(
                     [] {
                         std::string content;
                         for (std::size_t index = 0; index < color_space_record_limit + 5;
                              ++index) {
                             content += "/Device" + std::to_string(index) + " cs\n";
                         }
                         // Comes after the last name past the limit and uses CS, the stroking
                         // operator, where the loop uses cs for filling.
                         return content + "/DeviceCMYK CS";
                     }(),
                     "<< >>"),
                 "DeviceCMYK", ""}),
    [](const auto& test) { return std::string(test.param.label); });

TEST(SaveStack, StatesPastTheLimitAreCountedAndTheKeptOnesRestoredExactly) {
    const std::size_t depth = saved_state_limit + 10;
    // Every level doubles the scale, and the restores match the saves in number, so the drawing at
    // the end should be back at the page's own matrix. One level left in force would make the
    // image and the rectangle two units wide instead of one.
    const std::string content =
        repeat("q 2 0 0 2 0 0 cm ", depth) + repeat("Q ", depth) + "/Im0 Do 0 0 1 1 re f";
    TempDir dir;
    const auto report = inspect_pdf_file(
        dir.write("stack.pdf",
                  page_document(content, "<< /XObject << /Im0 5 0 R >> >>", {image_object}))
            .string());
    ASSERT_TRUE(report.has_value()) << report.error();
    EXPECT_EQ(report->limitations.front(),
              "Page 1 saves graphics states deeper than the inspection limit; results may be "
              "incomplete.");
    // Seven is the six fixed notes and the one message above, so ten saves past the limit are
    // reported once and not ten times.
    EXPECT_EQ(report->limitations.size(), 7U);
    // Ten restores find nothing saved; the states kept bring back the page's.
    ASSERT_EQ(report->images.size(), 1U);
    EXPECT_EQ(report->images[0].bbox, (PdfBox{0, 0, 1, 1}));
    ASSERT_EQ(report->color_regions.size(), 1U);
    EXPECT_EQ(report->color_regions[0].bbox, (PdfBox{0, 0, 1, 1}));
}

TEST(SaveStack, SavesThatAreNeverRestoredCostNothingAndSayNothing) {
    TempDir dir;
    // Four times the limit is saved and no Q follows. The report is still expected to be complete,
    // unlike in the test above, where restores follow the saves. The rectangle painted at the end
    // must be recorded as usual.
    const auto report = inspect_pdf_file(
        dir.write("saves.pdf",
                  page_document(repeat("q ", 4 * saved_state_limit) + "0 0 1 1 re f", "<< >>"))
            .string());
    ASSERT_TRUE(report.has_value()) << report.error();
    EXPECT_TRUE(report->inspection_complete);
    EXPECT_EQ(report->color_regions.size(), 1U);
}

struct ShapeCase {
    const char* label;
    std::string pdf;
    std::string error;          // empty: the document loads
    // Cases that hold a single page leave this at 1, and cases with an error do not use it.
    std::size_t page_count = 1; // when it loads
};

class PageTreeShape : public ::testing::TestWithParam<ShapeCase> {
protected:
    TempDir dir_;
};

TEST_P(PageTreeShape, AbsurdTreesAreRefusedBeforeTheyAreWalked) {
    const auto report = inspect_pdf_file(dir_.write("tree.pdf", GetParam().pdf).string());
    // The error text decides which outcome is expected. Where one is given, the whole inspection
    // must fail with exactly that text, not return a report with a limitation in it.
    if (GetParam().error.empty()) {
        ASSERT_TRUE(report.has_value()) << report.error();
        EXPECT_EQ(report->pages.size(), GetParam().page_count);
    } else {
        ASSERT_FALSE(report.has_value());
        EXPECT_EQ(report.error(), GetParam().error);
    }
}

TEST(SharedPageTreeBranch, IsInspectedOncePerPathInTreeOrder) {
    TempDir dir;
    const auto report = inspect_pdf_file(dir.write("tree.pdf", branch_listed_twice()).string());
    ASSERT_TRUE(report.has_value()) << report.error();
    // The number gives the position in the document and the width tells which page object stands
    // there. Pages 4 to 6 are the same objects as 1 to 3, reached through the second listing of
    // node 3, so the widths start again at 100.
    std::vector<std::pair<PageNumber, double>> widths;
    for (const auto& page : report->pages) {
        widths.emplace_back(page.number, page.media_box.width);
    }
    EXPECT_EQ(widths, (std::vector<std::pair<PageNumber, double>>{
                          {1, 100}, {2, 200}, {3, 300}, {4, 100}, {5, 200}, {6, 300}}));
    // The pages listed the second time inherit from the shared node too.
    ASSERT_EQ(report->fonts.size(), 1U);
    EXPECT_EQ(report->fonts[0].pages, (PageList{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(report->inspection_complete);
}

// The depth cases sit on either side of the limit: a page exactly at it loads and one level more
// is refused. For shared branches, ten levels give 1024 pages and load, while seventeen give 2^17
// = 131,072, already over the 100,000 entries allowed.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PageTreeShape,
    ::testing::Values(
        ShapeCase{"page_at_the_depth_limit", page_tree_chain(page_tree_depth_limit), ""},
        ShapeCase{"page_past_the_depth_limit", page_tree_chain(page_tree_depth_limit + 1),
                  "This file could not be read as a PDF: its page tree is nested more than 256 "
                  "levels deep."},
        ShapeCase{"page_fifty_thousand_levels_down", page_tree_chain(50'000),
                  "This file could not be read as a PDF: its page tree is nested more than 256 "
                  "levels deep."},
        ShapeCase{"branch_listed_twice", branch_listed_twice(), "", 6},
        ShapeCase{"branches_shared_by_ten_levels", shared_page_tree_branches(10), "", 1024},
        ShapeCase{"branches_shared_by_seventeen_levels", shared_page_tree_branches(17),
                  "This file could not be read as a PDF: the branches its page tree shares "
                  "between several parents list more than 100,000 entries."},
        ShapeCase{"empty_branches_shared_by_thirty_levels",
                  [] {
                      PdfBuilder pdf;
                      const int catalog = pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
                      // Nodes 2 to 31 each list the next one twice, so the last node is reached by
                      // 2^30 paths, over a billion.
                      for (int number = 2; number <= 31; ++number) {
                          const std::string next = std::to_string(number + 1) + " 0 R";
                          pdf.add("<< /Type /Pages /Kids [" + next + " " + next + "] /Count 0 >>");
                      }
                      // Object 32 ends the chain with no kids, so the tree holds no page at all.
                      // The refusal expected here shows that the limit is on the entries listed
                      // and not on the pages found, since a count of pages would stay at zero.
                      pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
                      return pdf.build(catalog);
                  }(),
                  "This file could not be read as a PDF: the branches its page tree shares "
                  "between several parents list more than 100,000 entries."},
        ShapeCase{"branches_shared_by_thirty_levels", shared_page_tree_branches(30),
                  "This file could not be read as a PDF: the branches its page tree shares "
                  "between several parents list more than 100,000 entries."},
        ShapeCase{"node_listing_itself",
                  [] {
                      PdfBuilder pdf;
                      const int catalog = pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
                      // The root lists an ordinary page first and then itself. The page is well
                      // formed, so the loop is what the expected error is about.
                      pdf.add("<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>");
                      pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
                      return pdf.build(catalog);
                  }(),
                  "This file could not be read as a PDF: Loop detected in /Pages structure "
                  "(getAllPages)."}),
    [](const auto& test) { return std::string(test.param.label); });

} // namespace
} // namespace veltrine::inspector
