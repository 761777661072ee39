// The rules over small reports: each case changes a clean A4 report (PDF/X-4
// with its output intent, trim and 3 mm bleed, nothing painted) and names
// the findings a profile with every rule on must give.
#include "report_fixture.hpp"

#include <veltrine/preflight/check_report.hpp>
#include <veltrine/preflight/profile.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace veltrine::preflight;
using namespace veltrine::preflight::testing;
using veltrine::inspector::PageList;

// Applies small changes to a clean two-page report and compares the findings with an exact list:
// rule, severity, message, pages and record references. The profile here turns on the rules under
// test with fixed limits, and the numbers in the cases are chosen just above, below or on them.
// Each case starts from a fresh report, so its change is the sole cause of its findings. The tests
// after the table follow how severities add up to a verdict and how a profile silences rules.
constexpr std::string_view every_rule_profile = R"({
  "name": "test", "output": "cmyk",
  "rules": {
    "image_resolution": {"error_below_ppi": 150, "warning_below_ppi": 225,
                         "line_art_error_below_ppi": 550, "line_art_warning_below_ppi": 800},
    "fonts": {"not_embedded": "error", "type3": "warning", "unknown_embedding": "info"},
    "colour_spaces": {"level": "error"},
    "spot_inks": {"max_inks": 2, "too_many": "warning", "duplicate_names": "error",
                  "missing_alternate": "warning", "conflicting_alternates": "error"},
    "white_overprint": {"level": "error"},
    "hairlines": {"min_width_pt": 0.25, "level": "warning"},
    "page_geometry": {"missing_trim": "error", "min_bleed_mm": 3, "bleed": "error", "mixed_trim_sizes": "warning"},
    "output_intent": {"claim_without_intent": "error", "no_pdfx_claim": "warning"},
    "printing_annotations": {"level": "warning"},
    "incomplete_inspection": {"level": "warning"}
  }})";

// Parses the text anew on each call and returns its own copy. EXPECT is used because the ASSERT
// macros return without a value and so compile only in void functions.
Profile every_rule() {
    auto profile = parse_profile(every_rule_profile, "test.json");
    EXPECT_TRUE(profile.has_value()) << profile.error();
    return *profile;
}

// Mirrors the fields of a finding that are compared. Pages count from 1, while the index in a
// reference counts from 0 within the report's list of that kind: ref("image", 1) is the second
// image.
struct Expected {
    std::string rule;
    Severity severity;
    std::string message;
    PageList pages;
    std::vector<RecordRef> refs;
};

// The change edits the report in place before the check runs. An empty list of findings means that
// the change must not be reported at all.
struct RuleCase {
    std::string name;
    std::function<void(DocumentInspection&)> change;
    std::vector<Expected> findings;
};

// A std::function has no readable form, so a failing case is shown by its name.
void PrintTo(const RuleCase& rule_case, std::ostream* out) {
    *out << rule_case.name;
}

class Rules : public ::testing::TestWithParam<RuleCase> {};

// The two pages of the clean report are enough for most cases; one that needs a third appends it.
TEST_P(Rules, FindWhatTheReportShows) {
    auto report = clean_report(2);
    GetParam().change(report);
    const auto result = check_report(report, every_rule());
    // The sizes must match before the loop, which indexes both lists together. On a mismatch the
    // rule ids are printed, showing which finding is extra or absent.
    ASSERT_EQ(result.findings.size(), GetParam().findings.size())
        << ::testing::PrintToString(rules_of(result));
    // Order is part of the result: a case must list its errors first, then warnings, then infos.
    for (std::size_t index = 0; index < result.findings.size(); ++index) {
        const auto& found = result.findings[index];
        const auto& expected = GetParam().findings[index];
        EXPECT_EQ(found.rule, expected.rule);
        EXPECT_EQ(found.severity, expected.severity) << found.rule;
        EXPECT_EQ(found.message, expected.message);
        EXPECT_EQ(found.pages, expected.pages) << found.rule;
        EXPECT_EQ(found.refs, expected.refs) << found.rule;
    }
}

RecordRef ref(std::string kind, std::size_t index) {
    return {std::move(kind), index};
}

// The names here also become test names through the function at the end, so they must stay
// distinct after their punctuation is replaced.
INSTANTIATE_TEST_SUITE_P(
    EachRule, Rules,
    ::testing::Values(
        RuleCase{"a clean report", [](DocumentInspection&) {}, {}},
        RuleCase{"images under each threshold, by their lower resolution",
                 [](DocumentInspection& report) {
                     // The lower axis decides. Image 1 counts as 72 and image 2 as 149, both under
                     // the error limit of 150. Image 3, at 224, is under the warning limit alone.
                     // Image 4 sits exactly on 225 and passes, since the comparison is strictly
                     // less than. An image reported as an error is not repeated as a warning.
                     report.images = {image(1, 300, 300), image(2, 300, 72), image(1, 149, 500),
                                      image(2, 224, 224), image(2, 225, 225)};
                 },
                 {{"image-resolution",
                   Severity::error,
                   "2 images are under 150 ppi, the lowest at 72 ppi, on pages 1 and 2.",
                   {1, 2},
                   {ref("image", 1), ref("image", 2)}},
                  {"image-resolution",
                   Severity::warning,
                   "1 image is under 225 ppi, at 224 ppi, on page 2.",
                   {2},
                   {ref("image", 3)}}}},
        RuleCase{"line art against its own thresholds",
                 [](DocumentInspection& report) {
                     // A mask is line art even without a bit depth: 600 ppi clears the error limit
                     // of 550 but not the warning limit of 800.
                     auto mask = image(1, 600, 600);
                     mask.image_mask = true;
                     mask.bits_per_component.reset();
                     auto bitmap = image(2, 300, 300);
                     // One bit per component also makes an image line art, and 300 is under 550.
                     // The photo below has the same 300 ppi but eight bits, so it is judged
                     // against 225 and passes. The error comes first although its image is second
                     // in the list.
                     bitmap.bits_per_component = 1;
                     auto photo = image(2, 300, 300);
                     report.images = {mask, bitmap, photo};
                 },
                 {{"line-art-resolution",
                   Severity::error,
                   "1 line-art image is under 550 ppi, at 300 ppi, on page 2.",
                   {2},
                   {ref("image", 1)}},
                  {"line-art-resolution",
                   Severity::warning,
                   "1 line-art image is under 800 ppi, at 600 ppi, on page 1.",
                   {1},
                   {ref("image", 0)}}}},
        RuleCase{"an image without a known resolution is not judged",
                 [](DocumentInspection& report) {
                     // Just one axis is removed. The other still says 10 ppi, far below the error
                     // limit, so a rule that used whatever axis was left would report it.
                     auto unplaced = image(1, 10, 10);
                     unplaced.effective_ppi_x.reset();
                     report.images = {unplaced};
                 },
                 {}},
        RuleCase{
            "fonts: not embedded, Type 3 and unknown apart",
            [](DocumentInspection& report) {
                // Each font lands in at most one finding. T3 is marked as not embedded but is
                // reported as Type 3 alone, F9 has no value instead of false and so counts as
                // unknown, and Minion gives nothing, which is why index 1 is absent from the
                // references.
                report.fonts = {
                    {.name = "Helvetica", .embedded = false, .pages = {1, 2}, .subtype = "Type1"},
                    {.name = "Minion", .embedded = true, .pages = {1}, .subtype = "Type1"},
                    {.name = "T3", .embedded = false, .pages = {2}, .subtype = "Type3"},
                    {.name = "F9", .embedded = std::nullopt, .pages = {1}, .subtype = {}}};
            },
            {{"font-not-embedded",
              Severity::error,
              "1 font is not embedded (Helvetica) on pages 1 and 2; the press would substitute it.",
              {1, 2},
              {ref("font", 0)}},
             {"font-type3",
              Severity::warning,
              "1 font is a Type 3 font (T3), drawn as PDF graphics on page 2.",
              {2},
              {ref("font", 2)}},
             {"font-embedding-unknown",
              Severity::info,
              "Whether 1 font is embedded could not be told (F9) on page 1.",
              {1},
              {ref("font", 3)}}}},
        RuleCase{"RGB and Lab in paint, images and profiles, but never grey or CMYK",
                 [](DocumentInspection& report) {
                     // The black CMYK area and the grey one pass; the RGB area at index 1 is the
                     // one reported.
                     report.color_regions = {region(1, "CMYK", {0, 0, 0, 1}),
                                             region(2, "RGB", {1, 0, 0}), region(1, "Gray", {0.5})};
                     auto rgb = image(1, 300, 300);
                     rgb.color_space = "DeviceRGB";
                     report.images = {image(2, 300, 300), rgb};
                     // The document's list of colour spaces names DeviceRGB as well, yet the
                     // message counts one area and one image: the list adds neither to the count
                     // nor to the references.
                     report.color_spaces = {"DeviceCMYK", "DeviceRGB"};
                 },
                 {{"non-output-colour",
                   Severity::error,
                   "RGB or Lab colour is used where this profile prints CMYK (1 painted area and 1 "
                   "image) on pages "
                   "1 and 2.",
                   {1, 2},
                   {ref("color_region", 1), ref("image", 1)}}}},
        RuleCase{
            "spot inks: too many, one ink under two names, no alternate, two alternates",
            [](DocumentInspection& report) {
                auto gold = spot("Gold");
                // Joins the default alternate from spot(), 0/0.2/1/0, which makes the 2 different
                // alternates in the message.
                gold.other_alternates = {{"DeviceCMYK", {0, 0.3, 1, 0.1}}};
                // The two Pantone names differ in letter case, spacing and the closing letter, and
                // still count as one ink. They remain two in the ink count, because they would
                // make two plates. "All" is the PDF name for every plate at once, so it is left
                // out: five records give 4 inks against a limit of 2. The message sorts the names,
                // while the references keep the report's order.
                report.spot_inks = {spot("PANTONE 185 C"), spot("Pantone  185 U"), gold,
                                    spot("Varnish", std::nullopt), spot("All")};
            },
            {{"spot-ink-duplicate-names",
              Severity::error,
              "Two or more names would make separate plates for one ink: \u201cPANTONE 185 C\u201d "
              "and "
              "\u201cPantone  185 U\u201d.",
              {1},
              {ref("spot_ink", 0), ref("spot_ink", 1)}},
             {"spot-ink-conflicting-alternates",
              Severity::error,
              "The spot ink \u201cGold\u201d is defined with 2 different alternates (DeviceCMYK "
              "0/0.2/1/0 and "
              "DeviceCMYK 0/0.3/1/0.1), so the plate and the proof disagree.",
              {1},
              {ref("spot_ink", 2)}},
             {"spot-ink-count",
              Severity::warning,
              "The file uses 4 spot inks where this profile allows 2 (\u201cGold\u201d, "
              "\u201cPANTONE 185 "
              "C\u201d, \u201cPantone  185 U\u201d and \u201cVarnish\u201d).",
              {1},
              {ref("spot_ink", 0), ref("spot_ink", 1), ref("spot_ink", 2), ref("spot_ink", 3)}},
             {"spot-ink-no-alternate",
              Severity::warning,
              "1 spot ink has no alternate colour that a proof could show (\u201cVarnish\u201d) on "
              "page 1.",
              {1},
              {ref("spot_ink", 3)}}}},
        RuleCase{
            "white overprint vanishes: CMYK 0, grey 1, RGB white and spot tint 0; a dark overprint "
            "does not",
            [](DocumentInspection& report) {
                // White depends on the colour space: CMYK is white at 0 and grey at 1. The third
                // region overprints but is black, and the fourth is white but does not overprint,
                // so both are left alone.
                report.color_regions = {region(1, "CMYK", {0, 0, 0, 0}, "Fill", {}, true),
                                        region(2, "Gray", {1}, "Stroke", 1.0, true),
                                        region(2, "CMYK", {0, 0, 0, 1}, "Fill", {}, true),
                                        region(2, "CMYK", {0, 0, 0, 0}, "Fill", {}, false)};
                // A spot tint of 0 puts down no ink, so it counts as white. With the two regions
                // above this makes 3 objects, drawn from two lists, which is why the references
                // have two kinds.
                report.spot_paths = {{.page = 2,
                                      .ink = "Gold",
                                      .paint = "Fill",
                                      .bbox = {0, 0, 10, 10},
                                      .line_width_pt = {},
                                      .overprint = true,
                                      .tint = 0.0}};
            },
            {{"white-overprint",
              Severity::error,
              "3 white objects are set to overprint and will vanish in print on pages 1 and 2.",
              {1, 2},
              {ref("color_region", 0), ref("color_region", 1), ref("spot_path", 0)}}}},
        RuleCase{"hairlines are strokes only, and zero width is the thinnest",
                 [](DocumentInspection& report) {
                     // The limit is 0.25 pt. The stroke of 0.1 is under it, the one of exactly
                     // 0.25 is not, and the fill is ignored although it carries a width of 0.01. A
                     // width of 0 is a real PDF line width, the thinnest the device can draw, so
                     // it is reported and becomes the minimum in the message.
                     report.color_regions = {region(1, "CMYK", {0, 0, 0, 1}, "Stroke", 0.1),
                                             region(1, "CMYK", {0, 0, 0, 1}, "Fill", 0.01),
                                             region(2, "CMYK", {0, 0, 0, 1}, "Stroke", 0.25),
                                             region(2, "CMYK", {0, 0, 0, 1}, "Stroke", 0.0)};
                 },
                 {{"hairline",
                   Severity::warning,
                   "2 strokes are thinner than 0.25 pt, the thinnest at 0 pt (the thinnest line "
                   "the device can "
                   "draw), on pages 1 and 2.",
                   {1, 2},
                   {ref("color_region", 0), ref("color_region", 3)}}}},
        RuleCase{
            "page geometry: no trim box, short bleed, mixed trim sizes",
            [](DocumentInspection& report) {
                // Three pages allow three sizes, one of them from a page without a trim box.
                report.pages.push_back(a4_page(3));
                // Without a trim box the size falls back to the whole page: 612 by 858 points,
                // given as 216 by 302.5 mm. The page loses its bleed as well, but the bleed
                // finding names pages 2 and 3 alone, because bleed is measured from a trim box.
                report.pages[0].trim_box.reset();
                report.pages[0].bleed_box.reset();
                report.pages[0].bleed_margins.reset();
                // One short side is enough: 1.5 mm on a single edge fails the 3 mm limit.
                report.pages[1].bleed_margins = veltrine::inspector::BleedMargins{3, 3, 3, 1.5};
                // 419.53 by 595.28 points is 148 by 210 mm, the smallest of the three, so the
                // message lists it first.
                report.pages[2].trim_box = veltrine::inspector::PdfBox{8.5, 8.5, 419.53, 595.28};
                report.pages[2].bleed_box.reset();
                // A page with a trim box but no bleed margins counts as 0 mm, which is where the
                // least value in the message comes from.
                report.pages[2].bleed_margins.reset();
            },
            {{"no-trim-box",
              Severity::error,
              "1 page has no trim box (page 1), so the finished size is not stated.",
              {1},
              {ref("page", 0)}},
             {"bleed",
              Severity::error,
              "2 pages have less than 3 mm bleed, the least 0 mm, on pages 2 and 3.",
              {2, 3},
              {ref("page", 1), ref("page", 2)}},
             {"mixed-trim-sizes",
              Severity::warning,
              "The pages have 3 different trim sizes: 148 \u00d7 210 mm on page 3, 210 \u00d7 297 "
              "mm on page 2 "
              "and 216 \u00d7 302.5 mm on page 1.",
              {1, 2, 3},
              {ref("page", 0), ref("page", 1), ref("page", 2)}}}},
        RuleCase{"a PDF/X claim without its output intent",
                 [](DocumentInspection& report) { report.output_intents.clear(); },
                 {{"pdfx-claim-without-output-intent",
                   Severity::error,
                   "The file claims PDF/X-4 but has no PDF/X output intent, so the printing "
                   "condition is not "
                   "stated.",
                   {},
                   {}}}},
        RuleCase{"no PDF/X claim where the profile asks for one",
                 [](DocumentInspection& report) { report.pdf_x_claim.reset(); },
                 {{"no-pdfx-claim",
                   Severity::warning,
                   "The file claims no PDF/X conformance, which this profile asks for.",
                   {},
                   {}}}},
        RuleCase{"annotations that print on the page, not those off it",
                 [](DocumentInspection& report) {
                     // The second annotation lies at 2000, 2000, far outside a page of 612 by 858
                     // points, so it is skipped and the references jump from 0 to 2.
                     report.printing_annotations = {
                         {.page = 2, .kind = "Stamp", .bbox = {100, 100, 50, 20}},
                         {.page = 1, .kind = "Widget", .bbox = {2000, 2000, 10, 10}},
                         {.page = 1, .kind = "Widget", .bbox = {10, 10, 100, 20}}};
                 },
                 {{"printing-annotation",
                   Severity::warning,
                   "2 annotations print (1 \u00d7 Stamp and 1 \u00d7 Widget) on pages 1 and 2 "
                   "with their own appearance, on top of the page content.",
                   {1, 2},
                   {ref("printing_annotation", 0), ref("printing_annotation", 2)}}}},
        RuleCase{"an incomplete inspection names its cause, not the standing notes",
                 [](DocumentInspection& report) {
                     // The flag is what raises the finding; the note gives it a cause to quote.
                     report.inspection_complete = false;
                     // Put in front of the standing notes that clean_report already holds. The
                     // message quotes this note without its full stop and leaves the standing ones
                     // out.
                     report.limitations.insert(
                         report.limitations.begin(),
                         "Located spot paths stop at 5,000; further ones are not listed.");
                 },
                 {{"incomplete-inspection",
                   Severity::warning,
                   "The inspection stopped short of the whole file, so this check may miss "
                   "problems (Located spot "
                   "paths stop at 5,000; further ones are not listed).",
                   {},
                   {}}}}),
    [](const ::testing::TestParamInfo<RuleCase>& param_info) {
        // GoogleTest accepts letters, digits and underscores in a parameter name, so "a clean
        // report" becomes "a_clean_report".
        std::string name;
        for (const char letter : param_info.param.name) {
            // The cast is needed because std::isalnum is undefined for a negative char, which
            // bytes outside ASCII can be.
            name.push_back(std::isalnum(static_cast<unsigned char>(letter)) != 0 ? letter : '_');
        }
        return name;
    });

// One report gets worse step by step, so each check includes the changes before it and the order
// of the steps matters: pass, still pass with an info, then warning, then error.
TEST(Verdict, IsTheWorstSeverityAndInfoPasses) {
    auto report = clean_report();
    const auto profile = every_rule();
    EXPECT_EQ(check_report(report, profile).verdict, Verdict::pass);
    // An unknown embedding state gives an info finding, the one severity that leaves the verdict
    // at pass.
    report.fonts = {{.name = "F9", .embedded = std::nullopt, .pages = {1}, .subtype = {}}};
    EXPECT_EQ(check_report(report, profile).verdict, Verdict::pass) << "info only";
    report.pdf_x_claim.reset();
    EXPECT_EQ(check_report(report, profile).verdict, Verdict::warning);
    // 20 ppi is under the error limit of 150, and the error outweighs the warning and the info
    // already there.
    report.images = {image(1, 20, 20)};
    const auto result = check_report(report, profile);
    EXPECT_EQ(result.verdict, Verdict::error);
    // The image finding was caused last but must stand first.
    EXPECT_EQ(result.findings.front().severity, Severity::error) << "errors come first";
}

// Shows two ways to silence a check: false removes a whole rule, while the level "off" removes one
// check and keeps the rest of its rule.
TEST(Profiles, SwitchRulesAndLevelsOff) {
    auto report = clean_report();
    // This image and the absent claim below would give an error and a warning under every_rule, so
    // a pass proves that both were silenced.
    report.images = {image(1, 20, 20)};
    report.pdf_x_claim.reset();
    const auto quiet = parse_profile(R"({"name": "quiet", "rules": {"image_resolution": false,
        "output_intent": {"claim_without_intent": "error", "no_pdfx_claim": "off"}}})",
                                     "quiet.json");
    ASSERT_TRUE(quiet) << quiet.error();
    EXPECT_EQ(check_report(report, *quiet).verdict, Verdict::pass);
    // Rules the profile does not mention are not applied either, which leaves one id. It is listed
    // although the report makes no claim for it to test: the ids come from the profile, not from
    // the findings.
    EXPECT_EQ(applied_rule_ids(*quiet),
              std::vector<std::string_view>{"pdfx-claim-without-output-intent"});
}

} // namespace
