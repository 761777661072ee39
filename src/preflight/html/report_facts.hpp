// The facts of a report a reader of the exported page wants first, each as a
// label and a plain text (escaped where it is placed).
#pragma once

#include <veltrine/inspector/report.hpp>

#include <string>
#include <vector>

namespace veltrine::preflight::detail {

struct Fact {
    std::string label;
    std::string value;
};

// File, PDF version, pages, page sizes and boxes, output intent, PDF/X, /A
// and /UA claims, spot inks, fonts, images and the lowest effective
// resolution, colour spaces; `file` is the PDF as the user named it.
std::vector<Fact> report_facts(const std::string& file,
                               const inspector::DocumentInspection& report);

} // namespace veltrine::preflight::detail
