#include "coverage_table.hpp"

#include "command_context.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace veltrine::commands {

namespace {

using separations::PlateFigures;

constexpr double mm_per_point = 25.4 / 72.0;

// What the table needs of one rendered page.
struct PageCoverage {
    std::vector<PlateFigures> plates;
    double box_area_mm2 = 0.0;
};

using PageResult = std::expected<PageCoverage, std::string>;

// Every page, several to a run of the renderer and the runs side by side as
// far as the engine's queue lets them.
std::vector<PageResult> render_pages(separations::SeparationsEngine& engine,
                                     const separations::SeparationsDocument& document,
                                     unsigned dpi) {
    std::vector<PageResult> pages(document.pages.size(), std::unexpected(std::string()));
    std::vector<std::size_t> numbers(pages.size());
    for (std::size_t index = 0; index < numbers.size(); ++index) {
        numbers[index] = index + 1;
    }
    engine.pages(
        document, numbers, dpi, separations::InkSettings{},
        [&](std::size_t number, std::expected<separations::PageSeparations, std::string> page) {
            if (!page) {
                pages[number - 1] = std::unexpected(std::move(page.error()));
                return;
            }
            const auto& box = page->figures.box;
            pages[number - 1] = PageCoverage{std::move(page->figures.plates),
                                             box.width * mm_per_point * box.height * mm_per_point};
        });
    return pages;
}

double hundredths(double value) {
    return std::round(value * 100.0) / 100.0;
}

// A column of the table: one plate over the whole document.
struct Column {
    PlateFigures plate; // its name, kind and CMYK equivalent
    double ink_area_mm2 = 0.0;
};

} // namespace

std::expected<std::string, std::string>
coverage_table_json(separations::SeparationsEngine& engine,
                    const separations::SeparationsDocument& document, std::string_view file,
                    unsigned dpi) {
    const auto pages = render_pages(engine, document, dpi);
    const auto rendered = std::find_if(pages.begin(), pages.end(),
                                       [](const PageResult& page) { return page.has_value(); });
    if (!pages.empty() && rendered == pages.end()) {
        return std::unexpected(pages.front().error());
    }
    // The columns in the order the pages make the plates: every page makes
    // the process plates first.
    std::vector<Column> columns;
    double rendered_area_mm2 = 0.0;
    for (const auto& page : pages) {
        if (!page) {
            continue;
        }
        rendered_area_mm2 += page->box_area_mm2;
        for (const auto& plate : page->plates) {
            auto column = std::find_if(columns.begin(), columns.end(), [&](const Column& each) {
                return each.plate.name == plate.name;
            });
            if (column == columns.end()) {
                column = columns.insert(columns.end(), Column{plate, 0.0});
            }
            column->ink_area_mm2 += plate.coverage_percent / 100.0 * page->box_area_mm2;
        }
    }
    nlohmann::json rows = nlohmann::json::array();
    for (std::size_t index = 0; index < pages.size(); ++index) {
        const auto& page = pages[index];
        nlohmann::json row = {{"page", index + 1}};
        if (!page) {
            row["coverage_percent"] = nullptr;
            row["error"] = page.error();
            rows.push_back(std::move(row));
            continue;
        }
        nlohmann::json coverage = nlohmann::json::array();
        for (const auto& column : columns) {
            const auto plate = std::find_if(
                page->plates.begin(), page->plates.end(),
                [&](const PlateFigures& each) { return each.name == column.plate.name; });
            coverage.push_back(plate == page->plates.end() ? 0.0
                                                           : hundredths(plate->coverage_percent));
        }
        row["coverage_percent"] = std::move(coverage);
        row["error"] = nullptr;
        rows.push_back(std::move(row));
    }
    nlohmann::json plates = nlohmann::json::array();
    for (const auto& column : columns) {
        nlohmann::json cmyk = nlohmann::json::array();
        for (const double component : column.plate.cmyk) {
            cmyk.push_back(std::round(component * 10.0) / 10.0);
        }
        const double mean =
            rendered_area_mm2 > 0.0 ? 100.0 * column.ink_area_mm2 / rendered_area_mm2 : 0.0;
        plates.push_back(
            {{"name", column.plate.name},
             {"kind", column.plate.kind == separations::PlateKind::spot ? "spot" : "process"},
             {"cmyk", std::move(cmyk)},
             {"coverage_percent", hundredths(mean)},
             {"ink_area_mm2", hundredths(column.ink_area_mm2)}});
    }
    return json_text({{"file", file},
                      {"dpi", dpi},
                      {"colour_profile", document.colour_profile.name},
                      {"plates", std::move(plates)},
                      {"pages", std::move(rows)}});
}

} // namespace veltrine::commands
