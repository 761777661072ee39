#include "../page_ranges.hpp"
#include "rules.hpp"

#include <algorithm>

namespace veltrine::preflight::detail {

namespace {

// The first letter of a sentence, lowered to continue another one.
std::string continued(std::string sentence) {
    if (!sentence.empty() && sentence.front() >= 'A' && sentence.front() <= 'Z' &&
        !sentence.starts_with("Ghostscript") && !sentence.starts_with("Page")) {
        sentence.front() = static_cast<char>(sentence.front() - 'A' + 'a');
    }
    return sentence;
}

} // namespace

void check_total_ink(const TotalInkRule& rule, const RenderedFacts* rendered, Findings& findings,
                     std::vector<InkRegion>& regions) {
    if (!rule.level) {
        return;
    }
    if (rendered == nullptr) {
        add_finding(findings, rule_id::total_ink_coverage, Severity::info,
                    "Total ink was not checked: it needs the pages rendered, and this check "
                    "ran without rendering.",
                    {}, {});
        return;
    }
    if (!rendered->failures.empty()) {
        inspector::PageList pages;
        for (const auto& failure : rendered->failures) {
            pages.push_back(failure.page);
        }
        add_finding(findings, rule_id::total_ink_coverage, Severity::warning,
                    "Total ink could not be checked on " + pages_text(sorted_pages(pages)) + ": " +
                        continued(rendered->failures.front().reason),
                    pages, {});
    }
    inspector::PageList pages;
    std::vector<RecordRef> refs;
    double most = 0.0;
    for (const auto& page : rendered->total_ink) {
        if (page.over_limit_regions.empty()) {
            continue;
        }
        pages.push_back(page.page);
        most = std::max(most, page.max_percent);
        for (const auto& box : page.over_limit_regions) {
            refs.push_back(RecordRef{"ink_region", regions.size()});
            regions.push_back(InkRegion{page.page, box.x, box.y, box.width, box.height});
        }
    }
    if (pages.empty()) {
        return;
    }
    std::string message = "Total ink reaches " + number_text(most, 0) + " %" + on_pages(pages) +
                          ", over the " + number_text(rule.max_percent, 0) + " % limit, in " +
                          counted(refs.size(), "area", "areas") + " of at least " +
                          number_text(rule.min_area_mm2, 1) + " mm².";
    add_finding(findings, rule_id::total_ink_coverage, rule.level, std::move(message), pages,
                std::move(refs));
}

} // namespace veltrine::preflight::detail
