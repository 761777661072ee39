#include <veltrine/separations/check_facts.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <expected>
#include <thread>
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
    preflight::RenderedFacts facts;
    facts.dpi = check_dpi(profile);
    const InkSettings settings = ink_settings(profile);
    // The pages go to the engine from one thread per processor, so they
    // render side by side as far as its queue lets them.
    std::vector<std::expected<PageSeparations, std::string>> pages(document.pages.size(),
                                                                   std::unexpected(std::string()));
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t index = next++; index < pages.size(); index = next++) {
            pages[index] = engine.page(document, index + 1, facts.dpi, settings);
            if (pages[index]) {
                pages[index]->plates.reset(); // the figures are what the check keeps
            }
        }
    };
    {
        std::vector<std::jthread> workers;
        const std::size_t count =
            std::min<std::size_t>(std::max(1U, std::thread::hardware_concurrency()), pages.size());
        for (std::size_t worker = 1; worker < count; ++worker) {
            workers.emplace_back(work);
        }
        work();
    }
    // A hundredth of a point is far finer than a pixel of the render.
    const auto rounded = [](double value) { return std::round(value * 100.0) / 100.0; };
    for (std::size_t index = 0; index < pages.size(); ++index) {
        const auto page_number = static_cast<inspector::PageNumber>(index + 1);
        if (!pages[index]) {
            facts.failures.push_back({page_number, std::move(pages[index].error())});
            continue;
        }
        const TotalInkFigures& total = pages[index]->figures.total_ink;
        preflight::PageTotalInk ink{
            page_number, total.max_percent, total.over_limit_area_percent, {}};
        for (const PointRect& region : total.over_limit_regions) {
            ink.over_limit_regions.push_back({rounded(region.x), rounded(region.y),
                                              rounded(region.width), rounded(region.height)});
        }
        facts.total_ink.push_back(std::move(ink));
    }
    return facts;
}

} // namespace veltrine::separations
