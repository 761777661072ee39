#include <veltrine/separations/coverage_figures.hpp>

#include <algorithm>
#include <cmath>

namespace veltrine::separations {

namespace {

constexpr double mm_per_point = 25.4 / 72.0;

double hundredths(double value) {
    return std::round(value * 100.0) / 100.0;
}

} // namespace

PageCoverage page_coverage(const PageFigures& figures) {
    const auto& box = figures.box;
    return {figures.plates, box.width * mm_per_point * box.height * mm_per_point};
}

std::expected<preflight::CoverageTable, std::string>
coverage_table(std::span<const PageCoverageResult> pages, unsigned dpi,
               std::string colour_profile) {
    const auto rendered =
        std::find_if(pages.begin(), pages.end(),
                     [](const PageCoverageResult& page) { return page.has_value(); });
    if (!pages.empty() && rendered == pages.end()) {
        return std::unexpected(pages.front().error());
    }
    preflight::CoverageTable table{dpi, std::move(colour_profile), {}, {}};
    auto& columns = table.plates;
    double rendered_area_mm2 = 0.0;
    for (const auto& page : pages) {
        if (!page) {
            continue;
        }
        rendered_area_mm2 += page->box_area_mm2;
        for (const auto& plate : page->plates) {
            auto column = std::find_if(columns.begin(), columns.end(),
                                       [&](const auto& each) { return each.name == plate.name; });
            if (column == columns.end()) {
                preflight::CoveragePlate added{
                    plate.name, plate.kind == PlateKind::spot, {}, 0.0, 0.0};
                std::transform(
                    plate.cmyk.begin(), plate.cmyk.end(), added.cmyk.begin(),
                    [](double component) { return std::round(component * 10.0) / 10.0; });
                column = columns.insert(columns.end(), std::move(added));
            }
            column->ink_area_mm2 += plate.coverage_percent / 100.0 * page->box_area_mm2;
        }
    }
    for (auto& column : columns) {
        column.coverage_percent = rendered_area_mm2 > 0.0
                                      ? hundredths(100.0 * column.ink_area_mm2 / rendered_area_mm2)
                                      : 0.0;
        column.ink_area_mm2 = hundredths(column.ink_area_mm2);
    }
    for (std::size_t index = 0; index < pages.size(); ++index) {
        const auto& page = pages[index];
        preflight::CoverageRow row{static_cast<inspector::PageNumber>(index + 1), std::nullopt, {}};
        if (!page) {
            row.error = page.error();
            table.pages.push_back(std::move(row));
            continue;
        }
        std::vector<double> coverage;
        for (const auto& column : columns) {
            const auto plate =
                std::find_if(page->plates.begin(), page->plates.end(),
                             [&](const PlateFigures& each) { return each.name == column.name; });
            coverage.push_back(plate == page->plates.end() ? 0.0
                                                           : hundredths(plate->coverage_percent));
        }
        row.coverage_percent = std::move(coverage);
        table.pages.push_back(std::move(row));
    }
    return table;
}

} // namespace veltrine::separations
