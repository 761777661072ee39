#include <veltrine/separations/check_facts.hpp>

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
        render_for_checks(engine, document, check_dpi(profile), std::span(&settings, 1)).front());
}

std::vector<preflight::RenderedFacts> render_for_checks(SeparationsEngine& engine,
                                                        const SeparationsDocument& document,
                                                        unsigned dpi,
                                                        std::span<const InkSettings> settings) {
    std::vector<preflight::RenderedFacts> facts(settings.size());
    for (auto& each : facts) {
        each.dpi = dpi;
    }
    if (settings.empty()) {
        return facts;
    }
    // Per page, the total-ink figures against each settings, or the reason the
    // page could not be rendered.
    using PageTotals = std::expected<std::vector<TotalInkFigures>, std::string>;
    std::vector<PageTotals> pages(document.pages.size(), std::unexpected(std::string()));
    std::vector<std::size_t> numbers(document.pages.size());
    for (std::size_t index = 0; index < numbers.size(); ++index) {
        numbers[index] = index + 1;
    }
    // Each page's plates are let go once its figures are worked out.
    engine.pages(document, numbers, dpi, settings.front(),
                 [&](std::size_t page, std::expected<PageSeparations, std::string> result) {
                     if (!result) {
                         pages[page - 1] = std::unexpected(std::move(result.error()));
                         return;
                     }
                     std::vector<TotalInkFigures> totals{std::move(result->figures.total_ink)};
                     for (const InkSettings& other : settings.subspan(1)) {
                         totals.push_back(SeparationsEngine::total_ink(document, *result, other));
                     }
                     pages[page - 1] = std::move(totals);
                 });
    // A hundredth of a point is far finer than a pixel of the render.
    const auto rounded = [](double value) { return std::round(value * 100.0) / 100.0; };
    for (std::size_t index = 0; index < pages.size(); ++index) {
        const auto page_number = static_cast<inspector::PageNumber>(index + 1);
        for (std::size_t which = 0; which < facts.size(); ++which) {
            if (!pages[index]) {
                facts[which].failures.push_back({page_number, pages[index].error()});
                continue;
            }
            const TotalInkFigures& total = (*pages[index])[which];
            preflight::PageTotalInk ink{
                page_number, total.max_percent, total.over_limit_area_percent, {}};
            for (const PointRect& region : total.over_limit_regions) {
                ink.over_limit_regions.push_back({rounded(region.x), rounded(region.y),
                                                  rounded(region.width), rounded(region.height)});
            }
            facts[which].total_ink.push_back(std::move(ink));
        }
    }
    return facts;
}

} // namespace veltrine::separations
