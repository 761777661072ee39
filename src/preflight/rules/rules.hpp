// The rules: each reads the report and adds its findings. A rule reports one
// finding per kind of problem and severity, naming every record that shows it.
#pragma once

#include <veltrine/inspector/report.hpp>
#include <veltrine/preflight/finding.hpp>
#include <veltrine/preflight/profile.hpp>
#include <veltrine/preflight/rendered_facts.hpp>

#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace veltrine::preflight::detail {

using Findings = std::vector<Finding>;
using Report = inspector::DocumentInspection;

void check_image_resolution(const Report& report, const ImageResolutionRule& rule,
                            Findings& findings);
void check_fonts(const Report& report, const FontRule& rule, Findings& findings);
void check_colour_spaces(const Report& report, Output output, const ColourSpaceRule& rule,
                         Findings& findings);
void check_spot_inks(const Report& report, const SpotInkRule& rule, Findings& findings);
void check_white_overprint(const Report& report, const WhiteOverprintRule& rule,
                           Findings& findings);
void check_hairlines(const Report& report, const HairlineRule& rule, Findings& findings);
void check_page_geometry(const Report& report, const PageGeometryRule& rule, Findings& findings);
void check_output_intent(const Report& report, const OutputIntentRule& rule, Findings& findings);
void check_printing_annotations(const Report& report, const PrintingAnnotationRule& rule,
                                Findings& findings);
void check_incomplete_inspection(const Report& report, const IncompleteInspectionRule& rule,
                                 Findings& findings);
void check_pdfx(const Report& report, const PdfxRule& rule, Findings& findings);

// The printing annotations whose box meets the area `area` gives for their
// page, but for the kinds left out: their records, pages (ascending) and
// kinds counted ("2 \u00d7 Stamp").
struct AnnotationSelection {
    std::vector<RecordRef> refs;
    inspector::PageList pages;
    std::vector<std::string> kinds;
};
AnnotationSelection select_printing_annotations(
    const Report& report, const std::function<inspector::PdfBox(const inspector::PageInfo&)>& area,
    std::span<const std::string_view> kinds_left_out);

// Needs the pages rendered: without `rendered` it says it was not checked.
// Each over-limit area goes into `regions`, which its finding refers to.
void check_total_ink(const TotalInkRule& rule, const RenderedFacts* rendered, Findings& findings,
                     std::vector<InkRegion>& regions);

// Rule ids, as findings carry them.
namespace rule_id {
inline constexpr std::string_view image_resolution = "image-resolution";
inline constexpr std::string_view line_art_resolution = "line-art-resolution";
inline constexpr std::string_view font_not_embedded = "font-not-embedded";
inline constexpr std::string_view font_type3 = "font-type3";
inline constexpr std::string_view font_embedding_unknown = "font-embedding-unknown";
inline constexpr std::string_view non_output_colour = "non-output-colour";
inline constexpr std::string_view spot_ink_count = "spot-ink-count";
inline constexpr std::string_view spot_ink_duplicate_names = "spot-ink-duplicate-names";
inline constexpr std::string_view spot_ink_no_alternate = "spot-ink-no-alternate";
inline constexpr std::string_view spot_ink_conflicting_alternates =
    "spot-ink-conflicting-alternates";
inline constexpr std::string_view white_overprint = "white-overprint";
inline constexpr std::string_view hairline = "hairline";
inline constexpr std::string_view no_trim_box = "no-trim-box";
inline constexpr std::string_view bleed = "bleed";
inline constexpr std::string_view mixed_trim_sizes = "mixed-trim-sizes";
inline constexpr std::string_view pdfx_claim_without_output_intent =
    "pdfx-claim-without-output-intent";
inline constexpr std::string_view no_pdfx_claim = "no-pdfx-claim";
inline constexpr std::string_view printing_annotation = "printing-annotation";
inline constexpr std::string_view incomplete_inspection = "incomplete-inspection";
inline constexpr std::string_view pdfx_conformance = "pdfx-conformance";
inline constexpr std::string_view pdfx_encrypted = "pdfx-encrypted";
inline constexpr std::string_view pdfx_trailer_id = "pdfx-trailer-id";
inline constexpr std::string_view pdfx_trapped = "pdfx-trapped";
inline constexpr std::string_view pdfx_output_intent = "pdfx-output-intent";
inline constexpr std::string_view pdfx_page_boxes = "pdfx-page-boxes";
inline constexpr std::string_view pdfx_fonts = "pdfx-fonts";
inline constexpr std::string_view pdfx_colour = "pdfx-colour";
inline constexpr std::string_view pdfx_transparency = "pdfx-transparency";
inline constexpr std::string_view pdfx_version_metadata = "pdfx-version-metadata";
inline constexpr std::string_view pdfx_javascript = "pdfx-javascript";
inline constexpr std::string_view pdfx_annotations = "pdfx-annotations";
inline constexpr std::string_view total_ink_coverage = "total-ink-coverage";
} // namespace rule_id

// Adds a finding when `level` is on.
void add_finding(Findings& findings, std::string_view rule, const Level& level, std::string message,
                 inspector::PageList pages, std::vector<RecordRef> refs);

} // namespace veltrine::preflight::detail
