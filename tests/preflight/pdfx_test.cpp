// What a PDF/X claim promises: real files written by Ghostscript and edited
// with qpdf (fixtures/pdfx/make-fixtures.py), one broken promise each, and
// small reports for the cases the files do not show.
#include "report_fixture.hpp"

#include <veltrine/inspector/inspect_pdf_file.hpp>
#include <veltrine/preflight/check_report.hpp>
#include <veltrine/preflight/profile.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace veltrine::preflight;
using namespace veltrine::preflight::testing;

// The rules of the findings that count against a file: an info finding
// (such as total ink not checked without a render) passes.
std::vector<std::string> rules_found(const CheckResult& result) {
    std::vector<std::string> rules;
    for (const auto& finding : result.findings) {
        if (finding.severity != Severity::info) {
            rules.push_back(finding.rule);
        }
    }
    return rules;
}

TEST(PdfxFiles, EachBrokenPromiseIsFoundAndTheKeptOnesPass) {
    const struct {
        const char* file;
        const char* profile;
        std::vector<std::string> rules;
    } cases[] = {
        {"pdfx4-kept.pdf", "pdfx-4", {}},
        {"pdfx4-kept.pdf", "sheetfed-offset", {}},
        {"pdfx4-kept.pdf", "pdfx-1a", {"pdfx-conformance"}},
        {"pdfx1a-kept.pdf", "pdfx-1a", {}},
        {"pdfx1a-kept.pdf", "pdfx-4", {"pdfx-conformance"}},
        {"pdfx4-encrypted.pdf", "pdfx-4", {"pdfx-encrypted"}},
        {"pdfx4-no-trailer-id.pdf", "pdfx-4", {"pdfx-trailer-id"}},
        {"pdfx4-trapped-unknown.pdf", "pdfx-4", {"pdfx-trapped"}},
        {"pdfx4-profile-not-embedded.pdf", "pdfx-4", {"pdfx-output-intent"}},
        {"pdfx4-no-trim-box.pdf", "pdfx-4", {"pdfx-page-boxes"}},
        {"pdfx4-trim-outside-bleed.pdf", "pdfx-4", {"pdfx-page-boxes"}},
        {"pdfx4-no-xmp-version.pdf", "pdfx-4", {"pdfx-version-metadata"}},
        {"pdfx4-javascript.pdf", "pdfx-4", {"pdfx-javascript"}},
        {"pdfx4-annotation-in-bleed.pdf", "pdfx-4", {"pdfx-annotations"}},
        {"pdfx4-font-not-embedded.pdf", "pdfx-4", {"pdfx-fonts"}},
        {"pdfx1a-rgb.pdf", "pdfx-1a", {"pdfx-colour"}},
        {"pdfx1a-transparency.pdf", "pdfx-1a", {"pdfx-transparency"}},
        // The same transparency is no broken promise under PDF/X-4's rules,
        // but the file claims PDF/X-1a, so its own claim is what is checked.
        {"pdfx1a-transparency.pdf", "pdfx-4", {"pdfx-conformance", "pdfx-transparency"}},
    };
    for (const auto& test : cases) {
        const auto path = std::string(VELTRINE_PREFLIGHT_FIXTURES_DIR) + "/pdfx/" + test.file;
        const auto report = veltrine::inspector::inspect_pdf_file(path);
        ASSERT_TRUE(report.has_value()) << test.file << ": " << report.error();
        const auto result = check_report(*report, *builtin_profile(test.profile));
        EXPECT_EQ(rules_found(result), test.rules) << test.file << " against " << test.profile;
        for (const auto& finding : result.findings) {
            EXPECT_NE(finding.severity, Severity::warning) << finding.message;
        }
    }
}

// A profile that checks only PDF/X, with or without a required version.
Profile pdfx_profile(std::optional<std::string> require) {
    PdfxRule rule;
    rule.require = std::move(require);
    rule.level = Severity::error;
    Profile profile;
    profile.name = "pdfx-test";
    profile.pdfx = rule;
    return profile;
}

veltrine::inspector::IccBasedProfile grey_profile() {
    veltrine::inspector::IccBasedProfile use;
    use.role = "ICCBased";
    use.profile.color_space = "GRAY";
    use.pages = {2};
    return use;
}

TEST(PdfxRule, WhatEachClaimPromises) {
    using Change = std::function<void(DocumentInspection&)>;
    const struct {
        const char* what;
        std::optional<std::string> require;
        Change change;
        std::vector<std::string> messages;
    } cases[] = {
        {"the clean report keeps its PDF/X-4 claim", std::nullopt, [](DocumentInspection&) {}, {}},
        {"no claim and nothing required",
         std::nullopt,
         [](DocumentInspection& report) { report.pdf_x_claim.reset(); },
         {}},
        {"no claim where PDF/X-4 is required: the file is checked as PDF/X-4",
         "PDF/X-4",
         [](DocumentInspection& report) {
             report.pdf_x_claim.reset();
             report.metadata.xmp_fields.clear();
             report.output_intents.clear();
         },
         {"The file makes no PDF/X claim; this profile requires PDF/X-4.",
          "The file has no PDF/X output intent; PDF/X-4 requires exactly one.",
          "The XMP metadata does not state pdfxid:GTS_PDFXVersion; PDF/X-4 requires it there."}},
        {"a claim this check does not verify",
         std::nullopt,
         [](DocumentInspection& report) { report.pdf_x_claim = "PDF/X-5g"; },
         {"The file claims PDF/X-5g; only PDF/X-1a, PDF/X-3 and PDF/X-4 claims are verified."}},
        {"two PDF/X output intents, the first without an identifier",
         std::nullopt,
         [](DocumentInspection& report) {
             report.output_intents.push_back(report.output_intents.front());
             report.output_intents.front().identifier.reset();
         },
         {"The file has 2 PDF/X output intents; PDF/X-4 allows exactly one.",
          "The PDF/X output intent has no OutputConditionIdentifier, which PDF/X-4 requires."}},
        {"PDF/X-4p may reference its profile instead of embedding it",
         std::nullopt,
         [](DocumentInspection& report) {
             report.pdf_x_claim = "PDF/X-4p";
             report.metadata.xmp_fields["pdfxid:GTS_PDFXVersion"] = "PDF/X-4p";
             report.output_intents.front().embedded_profile = false;
             report.output_intents.front().external_profile = true;
         },
         {}},
        {"PDF/X-3 without a profile or a registry name",
         std::nullopt,
         [](DocumentInspection& report) {
             report.pdf_x_claim = "PDF/X-3:2002";
             report.metadata.gts_pdfx_version = "PDF/X-3:2002";
             report.metadata.xmp_fields.clear();
             report.output_intents.front().embedded_profile = false;
         },
         {"The PDF/X output intent embeds no ICC profile and names no registry, so its printing "
          "condition cannot be a registered one; PDF/X-3:2002 then requires the profile "
          "embedded."}},
        {"Info and XMP naming different versions",
         std::nullopt,
         [](DocumentInspection& report) { report.metadata.gts_pdfx_version = "PDF/X-1a:2003"; },
         {"The document information says PDF/X-1a:2003 but the XMP metadata says PDF/X-4; the "
          "two must agree."}},
        {"PDF/X-4 allows transparency; PDF/X-1a forbids it, with grey ICC colour",
         std::nullopt,
         [](DocumentInspection& report) {
             report.transparency = {{1, "blend_mode", "Multiply"}, {2, "group", std::nullopt}};
             report.icc_based_profiles.push_back(grey_profile());
         },
         {}},
        {"the same under a PDF/X-1a claim",
         std::nullopt,
         [](DocumentInspection& report) {
             report.pdf_x_claim = "PDF/X-1a:2001";
             report.metadata.gts_pdfx_version = "PDF/X-1a:2001";
             report.metadata.xmp_fields.clear();
             report.transparency = {{1, "blend_mode", "Multiply"}, {2, "group", std::nullopt}};
             report.icc_based_profiles.push_back(grey_profile());
         },
         {"The file uses ICCBased GRAY on page 2; PDF/X-1a:2001 allows only CMYK, grey and "
          "spot colour.",
          "The content uses transparency (blend mode Multiply and transparency groups) on pages "
          "1 and 2, which PDF/X-1a:2001 forbids."}},
        {"annotations: a stamp in the bleed, a printer's mark and one off the bleed area",
         std::nullopt,
         [](DocumentInspection& report) {
             report.printing_annotations = {{1, "Stamp", {100, 100, 20, 20}},
                                            {1, "PrinterMark", {100, 100, 20, 20}},
                                            {2, "Widget", {0, 0, 0.5, 0.5}}};
             report.pages[1].bleed_box = veltrine::inspector::PdfBox{2, 2, 606, 852};
         },
         {"1 annotation that prints lies inside the bleed area (1 \u00d7 Stamp) on page 1; "
          "PDF/X-4 allows only printer's marks and trap networks there."}},
        {"a Type 3 font is drawn by the file; a plain font must be embedded",
         std::nullopt,
         [](DocumentInspection& report) {
             report.fonts = {{"T3", std::nullopt, {1}, "Type3"}, {"Arial", false, {2}, "TrueType"}};
         },
         {"1 font is not embedded (Arial) on page 2; PDF/X-4 requires every font embedded."}},
        {"JavaScript behind a page event and a link; a URI is no script",
         std::nullopt,
         [](DocumentInspection& report) {
             report.actions = {{"JavaScript", "page_event", 2},
                               {"JavaScript", "annotation", 1},
                               {"URI", "annotation", 1}};
         },
         {"The file holds JavaScript (annotation actions and page events) on pages 1 and 2, "
          "which PDF/X-4 forbids."}},
    };
    for (const auto& test : cases) {
        auto report = clean_report(2);
        test.change(report);
        const auto result = check_report(report, pdfx_profile(test.require));
        std::vector<std::string> messages;
        for (const auto& finding : result.findings) {
            messages.push_back(finding.message);
        }
        EXPECT_EQ(messages, test.messages) << test.what;
    }
}

} // namespace
