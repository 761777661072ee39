// The ink coverage of a document for estimates: each plate's mean ink on
// every page and over the whole document, worked out from the pages' renders
// by the caller. What the coverage command answers and what an exported
// report lists.
#pragma once

#include <veltrine/inspector/report.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrine::preflight {

// A column of the table: one plate over the whole document.
struct CoveragePlate {
    std::string name;
    bool spot = false;
    std::array<double, 4> cmyk{}; // the ink's CMYK equivalent, each from 0 to 100
    // The mean ink over every rendered page's box, weighted by its area.
    double coverage_percent = 0.0;
    // The area the plate's ink would cover as solid ink.
    double ink_area_mm2 = 0.0;
};

// A row of the table: one page.
struct CoverageRow {
    inspector::PageNumber page = 0;
    // Each plate's mean coverage of the page's box, in the order of the
    // columns; nothing when the page could not be rendered.
    std::optional<std::vector<double>> coverage_percent;
    std::string error; // why the page could not be rendered, else empty
};

struct CoverageTable {
    unsigned dpi = 0;
    std::string colour_profile; // the CMYK profile the renders used
    std::vector<CoveragePlate> plates;
    std::vector<CoverageRow> pages; // in page order
};

// The contract's CoverageTable JSON of the table, naming the file as `file`.
std::string coverage_table_json(const CoverageTable& table, std::string_view file);

} // namespace veltrine::preflight
