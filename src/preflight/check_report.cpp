#include "page_ranges.hpp"
#include "rules/rules.hpp"

#include <veltrine/preflight/check_report.hpp>

#include <algorithm>

namespace veltrine::preflight {

namespace detail {

void add_finding(Findings& findings, std::string_view rule, const Level& level, std::string message,
                 inspector::PageList pages, std::vector<RecordRef> refs) {
    if (!level) {
        return;
    }
    findings.push_back({.rule = std::string(rule),
                        .severity = *level,
                        .message = std::move(message),
                        .pages = sorted_pages(std::move(pages)),
                        .refs = std::move(refs)});
}

} // namespace detail

CheckResult check_report(const inspector::DocumentInspection& report, const Profile& profile) {
    return check_report(report, profile, nullptr);
}

bool needs_render(const Profile& profile) {
    return profile.total_ink_coverage && profile.total_ink_coverage->level;
}

CheckResult check_report(const inspector::DocumentInspection& report, const Profile& profile,
                         const RenderedFacts* rendered) {
    detail::Findings findings;
    std::vector<InkRegion> ink_regions;
    if (profile.incomplete_inspection) {
        detail::check_incomplete_inspection(report, *profile.incomplete_inspection, findings);
    }
    if (profile.image_resolution) {
        detail::check_image_resolution(report, *profile.image_resolution, findings);
    }
    if (profile.fonts) {
        detail::check_fonts(report, *profile.fonts, findings);
    }
    if (profile.colour_spaces) {
        detail::check_colour_spaces(report, profile.output, *profile.colour_spaces, findings);
    }
    if (profile.spot_inks) {
        detail::check_spot_inks(report, *profile.spot_inks, findings);
    }
    if (profile.white_overprint) {
        detail::check_white_overprint(report, *profile.white_overprint, findings);
    }
    if (profile.hairlines) {
        detail::check_hairlines(report, *profile.hairlines, findings);
    }
    if (profile.page_geometry) {
        detail::check_page_geometry(report, *profile.page_geometry, findings);
    }
    if (profile.output_intent) {
        detail::check_output_intent(report, *profile.output_intent, findings);
    }
    if (profile.printing_annotations) {
        detail::check_printing_annotations(report, *profile.printing_annotations, findings);
    }
    if (profile.pdfx) {
        detail::check_pdfx(report, *profile.pdfx, findings);
    }
    if (profile.total_ink_coverage) {
        detail::check_total_ink(*profile.total_ink_coverage, rendered, findings, ink_regions);
    }
    // Errors first; within a severity, in the order the rules ran.
    std::stable_sort(
        findings.begin(), findings.end(),
        [](const Finding& left, const Finding& right) { return left.severity > right.severity; });
    CheckResult result;
    if (!findings.empty() && findings.front().severity == Severity::error) {
        result.verdict = Verdict::error;
    } else if (!findings.empty() && findings.front().severity == Severity::warning) {
        result.verdict = Verdict::warning;
    }
    result.findings = std::move(findings);
    result.ink_regions = std::move(ink_regions);
    return result;
}

std::vector<std::string_view> applied_rule_ids(const Profile& profile) {
    namespace id = detail::rule_id;
    std::vector<std::string_view> ids;
    const auto add_if = [&ids](const Level& level, std::string_view rule) {
        if (level) {
            ids.push_back(rule);
        }
    };
    if (profile.incomplete_inspection) {
        add_if(profile.incomplete_inspection->level, id::incomplete_inspection);
    }
    if (const auto& rule = profile.image_resolution) {
        if (rule->error_below_ppi || rule->warning_below_ppi) {
            ids.push_back(id::image_resolution);
        }
        if (rule->line_art_error_below_ppi || rule->line_art_warning_below_ppi) {
            ids.push_back(id::line_art_resolution);
        }
    }
    if (const auto& rule = profile.fonts) {
        add_if(rule->not_embedded, id::font_not_embedded);
        add_if(rule->type3, id::font_type3);
        add_if(rule->unknown_embedding, id::font_embedding_unknown);
    }
    if (profile.colour_spaces && profile.output == Output::cmyk) {
        add_if(profile.colour_spaces->level, id::non_output_colour);
    }
    if (const auto& rule = profile.spot_inks) {
        if (rule->max_inks) {
            add_if(rule->too_many, id::spot_ink_count);
        }
        add_if(rule->duplicate_names, id::spot_ink_duplicate_names);
        add_if(rule->missing_alternate, id::spot_ink_no_alternate);
        add_if(rule->conflicting_alternates, id::spot_ink_conflicting_alternates);
    }
    if (profile.white_overprint) {
        add_if(profile.white_overprint->level, id::white_overprint);
    }
    if (profile.hairlines) {
        add_if(profile.hairlines->level, id::hairline);
    }
    if (const auto& rule = profile.page_geometry) {
        add_if(rule->missing_trim, id::no_trim_box);
        add_if(rule->bleed, id::bleed);
        add_if(rule->mixed_trim_sizes, id::mixed_trim_sizes);
    }
    if (const auto& rule = profile.output_intent) {
        add_if(rule->claim_without_intent, id::pdfx_claim_without_output_intent);
        add_if(rule->no_pdfx_claim, id::no_pdfx_claim);
    }
    if (profile.printing_annotations) {
        add_if(profile.printing_annotations->level, id::printing_annotation);
    }
    if (profile.pdfx && profile.pdfx->level) {
        for (const auto rule :
             {id::pdfx_conformance, id::pdfx_encrypted, id::pdfx_trailer_id, id::pdfx_trapped,
              id::pdfx_output_intent, id::pdfx_page_boxes, id::pdfx_fonts, id::pdfx_colour,
              id::pdfx_transparency, id::pdfx_version_metadata, id::pdfx_javascript,
              id::pdfx_annotations}) {
            ids.push_back(rule);
        }
    }
    if (profile.total_ink_coverage) {
        add_if(profile.total_ink_coverage->level, id::total_ink_coverage);
    }
    return ids;
}

} // namespace veltrine::preflight
