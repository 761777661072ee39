// Annotations that print: stamps, form fields and comments with the Print
// flag and an appearance land on the plate on top of the page content.
#include "../page_ranges.hpp"
#include "rules.hpp"

#include <map>

namespace veltrine::preflight::detail {

namespace {

bool overlaps(const inspector::PdfBox& a, const inspector::PdfBox& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

} // namespace

void check_printing_annotations(const Report& report, const PrintingAnnotationRule& rule,
                                Findings& findings) {
    std::vector<RecordRef> refs;
    inspector::PageList pages;
    std::map<std::string, std::size_t> kinds;
    for (std::size_t index = 0; index < report.printing_annotations.size(); ++index) {
        const auto& annotation = report.printing_annotations[index];
        if (annotation.page == 0 || annotation.page > report.pages.size()) {
            continue;
        }
        // Only what falls on the visible page prints.
        if (!overlaps(annotation.bbox, report.pages[annotation.page - 1].crop_box)) {
            continue;
        }
        refs.push_back({"printing_annotation", index});
        pages.push_back(annotation.page);
        ++kinds[annotation.kind];
    }
    if (refs.empty()) {
        return;
    }
    std::vector<std::string> parts;
    parts.reserve(kinds.size());
    for (const auto& [kind, count] : kinds) {
        parts.push_back(std::to_string(count) + " \u00d7 " + kind);
    }
    pages = sorted_pages(std::move(pages));
    std::string message = counted(refs.size(), "annotation prints", "annotations print") + " (" +
                          names_text(parts) + ")" + on_pages(pages) +
                          " with " + (refs.size() == 1 ? "its" : "their") +
                          " own appearance, on top of the page content.";
    add_finding(findings, rule_id::printing_annotation, rule.level, std::move(message), pages,
                std::move(refs));
}

} // namespace veltrine::preflight::detail
