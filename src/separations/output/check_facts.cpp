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
    // The pages go to the engine from one thread per processor, so they
    // render side by side as far as its queue lets them.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t index = next++; index < pages.size(); index = next++) {
            auto page = engine.page(document, index + 1, dpi, settings.front());
            if (!page) {
                pages[index] = std::unexpected(std::move(page.error()));
                continue;
            }
            std::vector<TotalInkFigures> totals{std::move(page->figures.total_ink)};
            for (const InkSettings& other : settings.subspan(1)) {
                totals.push_back(SeparationsEngine::total_ink(document, *page, other));
            }
            pages[index] = std::move(totals);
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
