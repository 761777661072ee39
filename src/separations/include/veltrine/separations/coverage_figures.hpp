// The coverage table of a document from its pages' figures: each plate's
// mean ink per page, and over the document weighted by each page's area.
#pragma once

#include <veltrine/preflight/coverage_table.hpp>
#include <veltrine/separations/page_separations.hpp>

#include <expected>
#include <span>
#include <string>
#include <vector>

namespace veltrine::separations {

// What the table needs of one rendered page.
struct PageCoverage {
    std::vector<PlateFigures> plates;
    double box_area_mm2 = 0.0;
};

// One page's figures, or the sentence saying why it has none.
using PageCoverageResult = std::expected<PageCoverage, std::string>;

// The figures of a page as the table reads them.
PageCoverage page_coverage(const PageFigures& figures);

// The table of the pages, in page order, rendered at `dpi` with the colour
// profile named `colour_profile`. Its columns are every plate any page makes
// in the order the pages make them (every page makes the process plates
// first). A page that failed is listed with its reason; when every page
// failed, the error is the first page's.
std::expected<preflight::CoverageTable, std::string>
coverage_table(std::span<const PageCoverageResult> pages, unsigned dpi, std::string colour_profile);

} // namespace veltrine::separations
