// The rules on real PDFs, each known to show one problem, inspected and
// checked against the sheetfed-offset profile: files from the repository's
// corpus, made by other tools, and small files made with Ghostscript and qpdf
// (fixtures/make-fixtures.sh) for the problems the corpus does not show.
#include <veltrine/inspector/inspect_pdf_file.hpp>
#include <veltrine/preflight/check_report.hpp>
#include <veltrine/preflight/profile.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace veltrine::preflight;

struct CorpusCase {
    std::string file; // a full path: corpus() or fixture()
    std::string rule;
    Severity severity;
    std::string message_start;
    bool located = true; // names pages or records, not only the file
};

void PrintTo(const CorpusCase& corpus_case, std::ostream* out) {
    *out << corpus_case.rule;
}

std::string corpus(const std::string& file) {
    return std::string(VELTRINE_TEST_PDFS_DIR) + "/" + file;
}

std::string fixture(const std::string& file) {
    return std::string(VELTRINE_PREFLIGHT_FIXTURES_DIR) + "/" + file;
}

class CorpusRules : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(CorpusRules, FindTheProblemTheFileIsKnownFor) {
    const auto& expected = GetParam();
    const auto report = veltrine::inspector::inspect_pdf_file(expected.file);
    ASSERT_TRUE(report.has_value()) << report.error();
    const auto result = check_report(*report, *builtin_profile("sheetfed-offset"));
    const auto found =
        std::find_if(result.findings.begin(), result.findings.end(), [&](const Finding& finding) {
            return finding.rule == expected.rule && finding.severity == expected.severity;
        });
    ASSERT_NE(found, result.findings.end()) << expected.file;
    EXPECT_TRUE(found->message.starts_with(expected.message_start)) << found->message;
    EXPECT_EQ(!found->refs.empty() || !found->pages.empty(), expected.located);
}

INSTANTIATE_TEST_SUITE_P(
    RealFiles, CorpusRules,
    ::testing::Values(
        CorpusCase{corpus("py-pdf-samples/cmyk-image.pdf"), "image-resolution", Severity::error,
                   "1 image is under 150 ppi, at 116 ppi"},
        CorpusCase{corpus("py-pdf-samples/imagemagick-CCITTFaxDecode.pdf"), "line-art-resolution",
                   Severity::error, "1 line-art image is under 550 ppi"},
        CorpusCase{corpus("py-pdf-samples/annotated_pdf.pdf"), "font-not-embedded", Severity::error,
                   "1 font is not embedded (Helvetica)"},
        CorpusCase{corpus("py-pdf-samples/google-doc-document.pdf"), "font-type3",
                   Severity::warning, ""},
        CorpusCase{corpus("py-pdf-samples/google-doc-document.pdf"), "non-output-colour",
                   Severity::error, "RGB or Lab colour is used where this profile prints CMYK"},
        CorpusCase{corpus("py-pdf-samples/libreoffice-form.pdf"), "hairline", Severity::warning,
                   ""},
        CorpusCase{corpus("py-pdf-samples/habibi-rotated.pdf"), "bleed", Severity::error, ""},
        CorpusCase{corpus("py-pdf-samples/crazyones-pdfa.pdf"), "no-trim-box", Severity::error,
                   "The page has no trim box"},
        CorpusCase{corpus("py-pdf-samples/libreoffice-form.pdf"), "printing-annotation",
                   Severity::error, "9 annotations print (9 \u00d7 Widget) on page 1"},
        CorpusCase{corpus("verapdf/PDF_A-1b/6.1 File structure/6.1.12 Implementation limits/"
                          "veraPDF test suite 6-1-12-t09-fail-a.pdf"),
                   "spot-ink-count", Severity::warning,
                   "The file uses 9 spot inks where this profile allows 2"},
        CorpusCase{corpus("verapdf/PDF_A-1b/6.1 File structure/6.1.12 Implementation limits/"
                          "veraPDF test suite 6-1-12-t08-pass-c.pdf"),
                   "incomplete-inspection", Severity::warning,
                   "The inspection stopped short of the whole file", false},
        CorpusCase{fixture("white-overprint.pdf"), "white-overprint", Severity::error,
                   "1 white object is set to overprint and will vanish in print on page 1."},
        CorpusCase{fixture("spot-ink-names.pdf"), "spot-ink-duplicate-names", Severity::error,
                   "Two or more names would make separate plates for one ink: “PANTONE 185 C” "
                   "and “Pantone  185 C”."},
        CorpusCase{fixture("spot-ink-names.pdf"), "spot-ink-conflicting-alternates",
                   Severity::error,
                   "The spot ink “Gold” is defined with 2 different alternates (CMYK "
                   "0/0.2/0.6/0.1 and CMYK 0.05/0.3/0.9/0.15)"},
        CorpusCase{fixture("spot-ink-names.pdf"), "spot-ink-no-alternate", Severity::warning,
                   "1 spot ink has no alternate colour that a proof could show (“Silver”)"},
        CorpusCase{fixture("mixed-trim-sizes.pdf"), "mixed-trim-sizes", Severity::warning,
                   "The pages have 2 different trim sizes: 149 × 228.5 mm on page 2 and "
                   "209.5 × 273 mm on page 1."},
        CorpusCase{fixture("mixed-trim-sizes.pdf"), "pdfx-claim-without-output-intent",
                   Severity::error, "The file claims PDF/X-1:2001 but has no PDF/X output intent",
                   false},
        CorpusCase{fixture("white-overprint.pdf"), "no-pdfx-claim", Severity::warning,
                   "The file claims no PDF/X conformance", false},
        CorpusCase{fixture("broken-font-descriptor.pdf"), "font-embedding-unknown",
                   Severity::warning,
                   "Whether 1 font is embedded could not be told (NimbusSans-Regular)"}));

} // namespace
