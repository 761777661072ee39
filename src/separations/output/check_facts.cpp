#include <veltrine/separations/check_facts.hpp>
#include <veltrine/separations/coverage_figures.hpp>

#include <algorithm>
#include <cmath>
#include <expected>
#include <vector>

namespace veltrine::separations {

InkSettings ink_settings(const preflight::Profile& profile) {
    InkSettings settings;
    if (const auto& rule = profile.total_ink_coverage) {
        settings.max_percent = rule->max_percent;
        settings.min_area_mm2 = rule->min_area_mm2;
        if (rule->excluded_inks) {
            settings.non_ink_names = *rule->excluded_inks;
        }
    }
    return settings;
}

unsigned check_dpi(const preflight::Profile& profile) {
    const auto& rule = profile.total_ink_coverage;
    return rule && rule->dpi ? static_cast<unsigned>(*rule->dpi) : default_dpi;
}

preflight::RenderedFacts render_for_check(SeparationsEngine& engine,
                                          const SeparationsDocument& document,
                                          const preflight::Profile& profile) {
    const InkSettings settings = ink_settings(profile);
    return std::move(
        render_for_checks(engine, document, check_dpi(profile), std::span(&settings, 1))
            .facts.front());
}

DocumentRenders render_for_checks(SeparationsEngine& engine, const SeparationsDocument& document,
                                  unsigned dpi, std::span<const InkSettings> settings) {
    std::vector<preflight::RenderedFacts> facts(settings.size());
    for (auto& each : facts) {
        each.dpi = dpi;
    }
    // Per page, the total-ink figures against each settings and what the
    // coverage table reads, or the reason the page could not be rendered.
    std::vector<std::vector<TotalInkFigures>> totals(document.pages.size());
    std::vector<PageCoverageResult> coverage(document.pages.size(), std::unexpected(std::string()));
    std::vector<std::size_t> numbers(document.pages.size());
    for (std::size_t index = 0; index < numbers.size(); ++index) {
        numbers[index] = index + 1;
    }
    // Each page's plates are let go once its figures are worked out.
    engine.pages(document, numbers, dpi, settings.empty() ? InkSettings{} : settings.front(),
                 [&](std::size_t page, std::expected<PageSeparations, std::string> result) {
                     if (!result) {
                         coverage[page - 1] = std::unexpected(std::move(result.error()));
                         return;
                     }
                     coverage[page - 1] = page_coverage(result->figures);
                     if (settings.empty()) {
                         return;
                     }
                     auto& page_totals = totals[page - 1];
                     page_totals.push_back(std::move(result->figures.total_ink));
                     for (const InkSettings& other : settings.subspan(1)) {
                         page_totals.push_back(
                             SeparationsEngine::total_ink(document, *result, other));
                     }
                 });
    // A hundredth of a point is far finer than a pixel of the render.
    const auto rounded = [](double value) { return std::round(value * 100.0) / 100.0; };
    for (std::size_t index = 0; index < coverage.size(); ++index) {
        const auto page_number = static_cast<inspector::PageNumber>(index + 1);
        for (std::size_t which = 0; which < facts.size(); ++which) {
            if (!coverage[index]) {
                facts[which].failures.push_back({page_number, coverage[index].error()});
                continue;
            }
            const TotalInkFigures& total = totals[index][which];
            preflight::PageTotalInk ink{
                page_number, total.max_percent, total.over_limit_area_percent, {}};
            for (const PointRect& region : total.over_limit_regions) {
                ink.over_limit_regions.push_back({rounded(region.x), rounded(region.y),
                                                  rounded(region.width), rounded(region.height)});
            }
            facts[which].total_ink.push_back(std::move(ink));
        }
    }
    auto table = coverage_table(coverage, dpi, document.colour_profile.name);
    return {std::move(facts), std::move(table)};
}

} // namespace veltrine::separations
