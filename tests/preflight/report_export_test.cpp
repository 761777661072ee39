// The exported report: the JSON object programs read, and the HTML page
// people print, which must show the facts and findings and never let text
// from a PDF become markup.
#include "markup_text.hpp"
#include "report_fixture.hpp"

#include <veltrine/inspector/report_json.hpp>
#include <veltrine/preflight/check_output.hpp>
#include <veltrine/preflight/check_report.hpp>
#include <veltrine/preflight/coverage_table.hpp>
#include <veltrine/preflight/report_export.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace veltrine::preflight;
using namespace veltrine::preflight::testing;

// Exports a deliberately hostile report and a clean one, then searches the HTML for exact
// fragments and parses the JSON back. Report, profile, check result, version, date and ink
// coverage all go into one export call, so the output can be compared with known inputs. The HTML
// tests look both for what must be absent, raw markup, and for its escaped form, which must still
// be shown. The JSON test compares each section with what the separate serialisers give for the
// same data. Ink coverage is either a table or a reason, and both forms are exported in each
// format.
constexpr std::string_view version = "9.8.7";
// Passed in like the version, so the expected output does not depend on the clock.
const std::string date = "2026-05-04T09:30:00Z";

// A report whose every name is hostile: markup, ampersands, quotes and bytes
// that are not UTF-8.
DocumentInspection hostile_report() {
    // Three pages, because the records below refer to pages 1, 2 and 3.
    auto report = clean_report(3);
    // The byte 0xFF cannot occur in valid UTF-8, so the exporters must replace it as well as
    // escape the markup before it.
    report.file_name = "<script>alert(1)</script>&\xff.pdf";
    report.pdf_x_claim = "PDF/X-4 <b>";
    report.spot_inks = {spot("Gold & \"Silver\" <img src=x onerror=alert(1)>")};
    report.fonts = {{.name = "Font</td><script>", .embedded = false, .pages = {2}, .subtype = {}}};
    // Resolutions on the two axes differ on purpose: the lowest of the four numbers is 96, on page
    // 3, and that is what the facts table must quote.
    report.images = {image(1, 300, 280), image(3, 96, 120)};
    report.color_spaces = {"DeviceCMYK", "ICCBased <RGB>"};
    // Boxes hold x, y, width and height in points: 1190.55 by 841.89 is 420 by 297 mm. Index 2 is
    // page 3, so pages 1 and 2 keep their A4 size.
    report.pages[2].trim_box = veltrine::inspector::PdfBox{0, 0, 1190.55, 841.89};
    return report;
}

using Coverage = std::expected<CoverageTable, std::string>;

// The reason that takes the table's place in an export without coverage; the tests expect it
// unchanged in both formats.
const std::string no_ghostscript =
    "Separations need Ghostscript, which is not installed here: install the package ghostscript.";

// Two pages: the first half in 80 % cyan, the second not rendered; a spot
// plate with a hostile name.
const Coverage coverage = CoverageTable{
    .dpi = 150,
    .colour_profile = "Coated FOGRA39 <v2>",
    .plates = {{"Cyan", false, {100, 0, 0, 0}, 20.0, 24948.2},
               {"Gold <b>", true, {0, 20, 100, 0}, 0.0, 0.0}},
    .pages = {{1, std::vector<double>{40.0, 0.0}, ""}, {2, std::nullopt, "Page 2 <failed>."}},
};

// Checks the report and exports it in one step, for tests that do not need the check result
// themselves. Coverage defaults to the shared table; a caller passes std::unexpected to get the
// variant without one.
std::string exported_html(const DocumentInspection& report, const Profile& profile,
                          const std::string& file, const Coverage& table = coverage) {
    // As after a render that found no ink over the limit.
    const RenderedFacts rendered;
    // Default-constructed facts are handed over by pointer, so the check has render results to
    // work with, unlike the calls elsewhere that leave the argument out.
    const auto check = check_report(report, profile, &rendered);
    // The braces fill the fields by position, so their order matters. The file path is separate
    // from report.file_name, and both can carry hostile text into the page.
    return exported_report_html({file, report, profile, check, version, date, table});
}

TEST(ReportExport, HtmlTextEscapesMarkupAndRepairsBytes) {
    // The byte 0xE9 opens a multi-byte sequence that never continues, so it becomes U+FFFD,
    // written EF BF BD. Control characters 0x01 and 0x7F are dropped while the tab stays. That
    // literal is split because a hex escape takes all the hex digits after it: "\x01b" would be
    // the single character 0x1B. The last case shows that input is treated as raw text: an
    // existing "&amp;" is escaped again.
    const struct {
        std::string raw;
        std::string escaped;
    } cases[] = {
        {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
        {"Fish & \"Chips\"", "Fish &amp; &quot;Chips&quot;"},
        {"caf\xe9", "caf\xef\xbf\xbd"},
        {"a\x01"
         "b\x7f"
         "c\td",
         "abc\td"},
        {"&amp;", "&amp;amp;"},
    };
    for (const auto& sample : cases) {
        EXPECT_EQ(veltrine::preflight::detail::markup_text(sample.raw), sample.escaped)
            << sample.raw;
    }
}

TEST(ReportExport, HtmlNeverCarriesMarkupFromThePdf) {
    const auto profile = builtin_profile("sheetfed-offset");
    ASSERT_TRUE(profile);
    // The path has its own markup and its own invalid byte, 0xFE, so it is tested apart from the
    // name inside the report.
    const auto html = exported_html(hostile_report(), *profile, "/jobs/<x>&y\xfe.pdf");
    // These searches cover the whole page, the exporter's own markup included. A template that
    // began to use a plain <b> or an <img> would fail here too.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_EQ(html.find("</td><script"), std::string::npos);
    // Absence alone would also hold if the text were dropped, so the escaped forms must be
    // present.
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;&amp;\xef\xbf\xbd.pdf"),
              std::string::npos);
    EXPECT_NE(html.find("Gold &amp; &quot;Silver&quot; &lt;img"), std::string::npos);
    EXPECT_NE(html.find("/jobs/&lt;x&gt;&amp;y\xef\xbf\xbd.pdf"), std::string::npos);
    // Nothing but the page itself: no scripts, nothing fetched from elsewhere.
    for (const char* outside : {" src=\"", " href=\"", "url(", "@import", "http:", "https:"}) {
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;
    }
}

TEST(ReportExport, HtmlShowsVerdictFactsFindingsAndWhereItCameFrom) {
    const auto profile = builtin_profile("sheetfed-offset");
    ASSERT_TRUE(profile);
    const auto report = hostile_report();
    // The check result is kept here, because its findings are compared with the page further down.
    const auto check = check_report(report, *profile);
    // The class searched for below is verdict-error, so a changed rule that made this report
    // milder should stop the test here, with a clearer cause.
    ASSERT_EQ(check.verdict, Verdict::error);
    const auto html =
        exported_report_html({"/jobs/a.pdf", report, *profile, check, version, date, coverage});

    EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(html.find("@media print"), std::string::npos);
    EXPECT_NE(html.find("class=\"verdict verdict-error\""), std::string::npos);
    // The title is searched for unescaped, which works as long as the built-in title has no
    // character that the page would escape.
    EXPECT_NE(html.find(profile->title), std::string::npos);
    EXPECT_NE(html.find("Veltrine 9.8.7"), std::string::npos);
    EXPECT_NE(html.find(date), std::string::npos);

    // Each fragment follows from a change made in hostile_report or from a clean_report default:
    // one font that is not embedded, two images with 96 ppi as the lower limit, and trim boxes
    // grouped by size with their pages.
    const std::string facts[] = {
        "<th scope=\"row\">PDF version</th><td>PDF 1.6</td>",
        "<th scope=\"row\">Pages</th><td>3</td>",
        // Two finished sizes: A4 on two pages, A3 landscape on the third.
        "<th scope=\"row\">Page size</th><td>210 \u00D7 297 mm (trim box) on pages 1 and 2; "
        "420 \u00D7 297 mm (trim box) on page 3</td>",
        "TrimBox on every page; BleedBox on every page; no ArtBox; least bleed 3 mm",
        "<th scope=\"row\">Output intent</th><td>FOGRA39</td>",
        "<th scope=\"row\">PDF/X</th><td>PDF/X-4 &lt;b&gt;</td>",
        "<th scope=\"row\">PDF/A</th><td>No claim</td>",
        "1 font, 1 not embedded: Font&lt;/td&gt;&lt;script&gt;",
        "2 images, lowest effective resolution 96 ppi on page 3",
        "<th scope=\"row\">Colour spaces</th><td>DeviceCMYK, ICCBased &lt;RGB&gt;</td>",
    };
    for (const auto& fact : facts) {
        EXPECT_NE(html.find(fact), std::string::npos) << fact;
    }

    // Errors come before warnings, each finding with its pages.
    const auto errors = html.find("<h3>Errors (");
    const auto warnings = html.find("<h3>Warnings (");
    ASSERT_NE(errors, std::string::npos);
    // Warnings are not guaranteed for this report, so the order is compared only when both
    // headings exist.
    if (warnings != std::string::npos) {
        EXPECT_LT(errors, warnings);
    }
    for (const auto& finding : check.findings) {
        // The class of a list item is the severity's name, which joins the page's styling to
        // severity_name.
        EXPECT_NE(html.find("<li class=\"" + std::string(severity_name(finding.severity)) + "\">"),
                  std::string::npos);
    }
    EXPECT_NE(html.find("<span class=\"pages\">Page 3</span>"), std::string::npos);
}

TEST(ReportExport, HtmlOfACleanFileSaysItPasses) {
    const auto profile = builtin_profile("sheetfed-offset");
    ASSERT_TRUE(profile);
    const auto html = exported_html(clean_report(), *profile, "clean.pdf");
    // The fragment starts in the middle of the class attribute and runs to the visible word, so
    // style, label and text must all agree on a pass.
    EXPECT_NE(html.find("verdict-pass\" aria-label=\"Verdict\"><strong>Pass</strong>"),
              std::string::npos);
    EXPECT_NE(html.find("Nothing to report."), std::string::npos);
}

TEST(ReportExport, HtmlListsTheInkCoverageOrWhyItIsMissing) {
    const auto profile = builtin_profile("sheetfed-offset");
    ASSERT_TRUE(profile);
    const auto html = exported_html(clean_report(2), *profile, "a.pdf");
    // The plates become columns and the pages rows. Page 2 was not rendered, so its message spans
    // both plates with colspan 2. Percentages keep one decimal, while areas are rounded to whole
    // square millimetres with a thousands separator: 24948.2 becomes "24,948". The spot plate is
    // marked as such, and its name is escaped like the profile's.
    const std::string parts[] = {
        "<h2>Ink coverage</h2>",
        "rendered at 150 dpi with Coated FOGRA39 &lt;v2&gt;.",
        "<thead><tr><th scope=\"col\">Page</th><th scope=\"col\">Cyan</th><th "
        "scope=\"col\">Gold &lt;b&gt; <span class=\"kind\">(spot)</span></th></tr></thead>",
        "<tr><th scope=\"row\">1</th><td>40.0 %</td><td>0.0 %</td></tr>",
        // A page not rendered says why across the plates' columns.
        "<tr><th scope=\"row\">2</th><td class=\"failed\" colspan=\"2\">Page 2 "
        "&lt;failed&gt;.</td></tr>",
        "<tr><th scope=\"row\">Document</th><td>20.0 %</td><td>0.0 %</td></tr>",
        "<tr><th scope=\"row\">Solid ink area</th><td>24,948 mm\u00b2</td><td>0 mm\u00b2</td></tr>",
    };
    for (const auto& part : parts) {
        EXPECT_NE(html.find(part), std::string::npos) << part;
    }
    // The spot plate is named "Gold <b>", so a header cell that skipped escaping would show up
    // here.
    EXPECT_EQ(html.find("<b>"), std::string::npos);

    // Without a table the section stays, with the reason.
    const auto missing =
        exported_html(clean_report(2), *profile, "a.pdf", std::unexpected(no_ghostscript));
    // Heading and reason are matched as one string, so the reason must come directly under its
    // heading.
    EXPECT_NE(missing.find("<h2>Ink coverage</h2>\n<p class=\"none\">The ink coverage could not "
                           "be worked out. " +
                           no_ghostscript + "</p>"),
              std::string::npos);
    EXPECT_EQ(missing.find("<table class=\"coverage\">"), std::string::npos);
}

TEST(ReportExport, JsonHoldsVersionDateProfileCheckAndReport) {
    const auto profile = builtin_profile("digital-press");
    ASSERT_TRUE(profile);
    const auto report = hostile_report();
    const auto check = check_report(report, *profile);
    // An invalid byte in the path matters for JSON as well: by default nlohmann::json throws when
    // it writes a string that is not UTF-8.
    const std::string file = "/jobs/a\xff.pdf";
    const auto text =
        exported_report_json({file, report, *profile, check, version, date, coverage});

    // The ordered type keeps keys as they were written; the plain json type would sort them and
    // hide a change of order. Malformed output throws here and fails the test.
    const auto exported = nlohmann::ordered_json::parse(text);
    std::vector<std::string> keys;
    for (const auto& [key, value] : exported.items()) {
        keys.push_back(key);
    }
    // Both ink keys are present although this export has a table; the unused one is null, so a
    // reader finds the same keys in either case.
    EXPECT_EQ(keys, (std::vector<std::string>{"veltrine_version", "exported", "profile", "check",
                                              "ink_coverage", "ink_coverage_error", "report"}));
    EXPECT_EQ(exported["veltrine_version"], "9.8.7");
    EXPECT_EQ(exported["exported"], date);
    EXPECT_EQ(exported["profile"],
              (nlohmann::ordered_json{{"name", "digital-press"}, {"title", profile->title}}));
    // Compared with the standalone check result for the same file and profile, so the two outputs
    // cannot drift apart. The report and the coverage below are held to the same rule.
    EXPECT_EQ(exported["check"],
              nlohmann::ordered_json::parse(check_result_json(file, *profile, check)));
    EXPECT_EQ(exported["report"],
              nlohmann::ordered_json::parse(veltrine::inspector::report_to_json(report)));
    EXPECT_EQ(exported["ink_coverage"],
              nlohmann::ordered_json::parse(coverage_table_json(*coverage, file)));
    EXPECT_EQ(exported["ink_coverage_error"], nullptr);
    // Index 1 is page 2, the one not rendered: its coverage is null instead of zeros, and the
    // message keeps its angle brackets because JSON needs no HTML escaping.
    EXPECT_EQ(exported["ink_coverage"]["pages"][1],
              (nlohmann::ordered_json{
                  {"page", 2}, {"coverage_percent", nullptr}, {"error", "Page 2 <failed>."}}));

    // Without a table: null, and why.
    const auto missing = nlohmann::ordered_json::parse(exported_report_json(
        {file, report, *profile, check, version, date, std::unexpected(no_ghostscript)}));
    // The two keys swap roles: the table is null and the error holds the reason.
    EXPECT_EQ(missing["ink_coverage"], nullptr);
    EXPECT_EQ(missing["ink_coverage_error"], no_ghostscript);
}

} // namespace
