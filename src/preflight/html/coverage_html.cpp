#include "html/coverage_html.hpp"

#include "markup_text.hpp"
#include "page_ranges.hpp"

#include <array>
#include <cmath>
#include <cstdio>

namespace veltrine::preflight::detail {

namespace {

// One decimal always, so that a column's figures line up: "40.0 %".
std::string percent_text(double percent) {
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.1f", std::round(percent * 10.0) / 10.0);
    return std::string(buffer.data()) + " %";
}

// A whole number of square millimetres with its thousands apart: "24,948 mm²".
std::string area_text(double mm2) {
    std::string digits = number_text(std::round(mm2), 0);
    for (auto place = static_cast<std::ptrdiff_t>(digits.size()) - 3; place > 0; place -= 3) {
        digits.insert(static_cast<std::size_t>(place), ",");
    }
    return digits + " mm\u00b2";
}

std::string plate_heading(const CoveragePlate& plate) {
    return "<th scope=\"col\">" + markup_text(plate.name) +
           (plate.spot ? " <span class=\"kind\">(spot)</span>" : "") + "</th>";
}

} // namespace

std::string coverage_section(const std::expected<CoverageTable, std::string>& coverage) {
    std::string html = "<h2>Ink coverage</h2>\n";
    if (!coverage) {
        return html + "<p class=\"none\">The ink coverage could not be worked out. " +
               markup_text(coverage.error()) + "</p>\n";
    }
    const CoverageTable& table = *coverage;
    html += "<p class=\"caption\">Each plate's mean ink over the page's trim box (else its crop "
            "box), rendered at " +
            std::to_string(table.dpi) + " dpi with " + markup_text(table.colour_profile) +
            ". The document's figure weighs each page by its area; the solid ink area is what "
            "an ink estimate multiplies by the ink's film weight.</p>\n";
    html += "<div class=\"table-scroll\"><table class=\"coverage\">\n<thead><tr><th "
            "scope=\"col\">Page</th>";
    for (const auto& plate : table.plates) {
        html += plate_heading(plate);
    }
    html += "</tr></thead>\n<tbody>\n";
    const std::string columns = std::to_string(table.plates.size());
    for (const auto& row : table.pages) {
        html += "<tr><th scope=\"row\">" + std::to_string(row.page) + "</th>";
        if (!row.coverage_percent) {
            html += "<td class=\"failed\" colspan=\"" + columns + "\">" + markup_text(row.error) +
                    "</td>";
        } else {
            for (const double percent : *row.coverage_percent) {
                html += "<td>" + percent_text(percent) + "</td>";
            }
        }
        html += "</tr>\n";
    }
    html += "</tbody>\n<tfoot>\n<tr><th scope=\"row\">Document</th>";
    for (const auto& plate : table.plates) {
        html += "<td>" + percent_text(plate.coverage_percent) + "</td>";
    }
    html += "</tr>\n<tr><th scope=\"row\">Solid ink area</th>";
    for (const auto& plate : table.plates) {
        html += "<td>" + area_text(plate.ink_area_mm2) + "</td>";
    }
    return html + "</tr>\n</tfoot>\n</table></div>\n";
}

} // namespace veltrine::preflight::detail
