// Annotations that print: stamps, form fields and comments with the Print
// flag and an appearance land on the plate on top of the page content.
#include "../page_ranges.hpp"
#include "rules.hpp"

#include <algorithm>
#include <map>

namespace veltrine::preflight::detail {

namespace {

bool overlaps(const inspector::PdfBox& a, const inspector::PdfBox& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

} // namespace

AnnotationSelection select_printing_annotations(
    const Report& report, const std::function<inspector::PdfBox(const inspector::PageInfo&)>& area,
    std::span<const std::string_view> kinds_left_out) {
    AnnotationSelection selection;
    std::map<std::string, std::size_t> kinds;
    for (std::size_t index = 0; index < report.printing_annotations.size(); ++index) {
        const auto& annotation = report.printing_annotations[index];
        if (annotation.page == 0 || annotation.page > report.pages.size() ||
            std::find(kinds_left_out.begin(), kinds_left_out.end(), annotation.kind) !=
                kinds_left_out.end()) {
            continue;
        }
        if (!overlaps(annotation.bbox, area(report.pages[annotation.page - 1]))) {
            continue;
        }
        selection.refs.push_back({"printing_annotation", index});
        selection.pages.push_back(annotation.page);
        ++kinds[annotation.kind];
    }
    for (const auto& [kind, count] : kinds) {
        selection.kinds.push_back(std::to_string(count) + " \u00d7 " + kind);
    }
    selection.pages = sorted_pages(std::move(selection.pages));
    return selection;
}

void check_printing_annotations(const Report& report, const PrintingAnnotationRule& rule,
                                Findings& findings) {
    // Only what falls on the visible page prints.
    auto selected = select_printing_annotations(
        report, [](const inspector::PageInfo& page) { return page.crop_box; }, {});
    if (selected.refs.empty()) {
        return;
    }
    const std::size_t count = selected.refs.size();
    std::string message = counted(count, "annotation prints", "annotations print") + " (" +
                          names_text(selected.kinds) + ")" + on_pages(selected.pages) + " with " +
                          (count == 1 ? "its" : "their") +
                          " own appearance, on top of the page content.";
    add_finding(findings, rule_id::printing_annotation, rule.level, std::move(message),
                selected.pages, std::move(selected.refs));
}

} // namespace veltrine::preflight::detail
