#include <veltrine/separations/check_facts.hpp>

#include <cmath>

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
    preflight::RenderedFacts facts;
    facts.dpi = check_dpi(profile);
    const InkSettings settings = ink_settings(profile);
    for (std::size_t number = 1; number <= document.pages.size(); ++number) {
        const auto page_number = static_cast<inspector::PageNumber>(number);
        auto page = engine.page(document, number, facts.dpi, settings);
        if (!page) {
            facts.failures.push_back({page_number, std::move(page.error())});
            continue;
        }
        const TotalInkFigures& total = page->figures.total_ink;
        preflight::PageTotalInk ink{
            page_number, total.max_percent, total.over_limit_area_percent, {}};
        // A hundredth of a point is far finer than a pixel of the render.
        const auto rounded = [](double value) { return std::round(value * 100.0) / 100.0; };
        for (const PointRect& region : total.over_limit_regions) {
            ink.over_limit_regions.push_back({rounded(region.x), rounded(region.y),
                                              rounded(region.width), rounded(region.height)});
        }
        facts.total_ink.push_back(std::move(ink));
    }
    return facts;
}

} // namespace veltrine::separations
