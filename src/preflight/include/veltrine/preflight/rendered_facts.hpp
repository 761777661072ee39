// What rules that need the pages rendered read: figures worked out from each
// page's plates by the caller, which rendered them with the profile's
// settings. The rules themselves never render.
#pragma once

#include <veltrine/inspector/report.hpp>

#include <string>
#include <vector>

namespace veltrine::preflight {

struct PageTotalInk {
    inspector::PageNumber page = 0;
    double max_percent = 0.0;
    double over_limit_area_percent = 0.0;
    // Over-limit areas at least the profile's smallest, in PDF points.
    std::vector<inspector::PdfBox> over_limit_regions;
};

// A page that could not be rendered, with the sentence saying why.
struct RenderFailure {
    inspector::PageNumber page = 0;
    std::string reason;
};

struct RenderedFacts {
    unsigned dpi = 0;
    std::vector<PageTotalInk> total_ink; // one per rendered page, in page order
    std::vector<RenderFailure> failures;
};

} // namespace veltrine::preflight
