#include "engine/render_cache.hpp"
#include "engine/render_slots.hpp"
#include "figures/page_figures.hpp"
#include "figures/page_mapping.hpp"
#include "ghostscript/failure_reason.hpp"
#include "ghostscript/render_plates.hpp"
#include "process/find_program.hpp"

#include <veltrine/separations/separations_engine.hpp>

#include <thread>

namespace veltrine::separations {

struct SeparationsEngine::State {
    explicit State(EngineOptions given)
        : options(std::move(given)), cache(options.cache_budget_bytes),
          slots(options.concurrent_renders != 0
                    ? options.concurrent_renders
                    : std::max(1U, std::thread::hardware_concurrency())) {}

    EngineOptions options;
    RenderCache cache;
    RenderSlots slots;
};

SeparationsEngine::SeparationsEngine(EngineOptions options)
    : state_(std::make_unique<State>(std::move(options))) {}

SeparationsEngine::~SeparationsEngine() = default;

std::expected<PageSeparations, std::string>
SeparationsEngine::page(const SeparationsDocument& document, std::size_t page, unsigned dpi,
                        const InkSettings& settings) {
    if (page == 0 || page > document.pages.size()) {
        return std::unexpected("The document has no page " + std::to_string(page) + ".");
    }
    if (dpi < min_dpi || dpi > max_dpi) {
        return std::unexpected("The resolution must be from " + std::to_string(min_dpi) + " to " +
                               std::to_string(max_dpi) + " dpi.");
    }
    const PageGeometry& geometry = document.pages[page - 1];
    const RenderKey key{document.identity, page, dpi, document.colour_profile.key};
    auto plates = state_->cache.find(key);
    if (!plates) {
        const auto program = find_program_on_path(state_->options.program);
        if (!program) {
            return std::unexpected(ghostscript_missing_text());
        }
        const RenderSlots::Held slot(state_->slots);
        const bool turned = geometry.rotation == 90 || geometry.rotation == 270;
        auto rendered = render_plates(
            PlateRender{
                .program = *program,
                .file_descriptor = document.file.get(),
                .page = page,
                .dpi = dpi,
                .oversampling = state_->options.oversampling,
                .bleed_box = geometry.has_bleed_box,
                .width_pt = turned ? geometry.rendered.height : geometry.rendered.width,
                .height_pt = turned ? geometry.rendered.width : geometry.rendered.height,
                .icc_profile = document.colour_profile.bytes,
            },
            state_->options.limits);
        if (!rendered) {
            return std::unexpected(rendered.error());
        }
        plates = std::make_shared<const SeparatedPage>(std::move(*rendered));
        state_->cache.keep(key, plates);
    }
    const PageMapping mapping(geometry.rendered, geometry.rotation, plates->width, plates->height);
    const PixelRect box = mapping.to_pixels(geometry.box);
    PageSeparations result;
    result.figures.page = page;
    result.figures.dpi = dpi;
    result.figures.box_name = geometry.box_name;
    result.figures.box = geometry.box;
    result.figures.rendered = geometry.rendered;
    result.figures.plates = plate_figures(*plates, box);
    result.figures.total_ink = total_ink_figures(*plates, mapping, box, settings);
    result.colour_profile = document.colour_profile.name;
    result.plates = std::move(plates);
    return result;
}

TotalInkFigures SeparationsEngine::total_ink(const SeparationsDocument& document,
                                             const PageSeparations& page,
                                             const InkSettings& settings) {
    const PageGeometry& geometry = document.pages.at(page.figures.page - 1);
    const PageMapping mapping(geometry.rendered, geometry.rotation, page.plates->width,
                              page.plates->height);
    return total_ink_figures(*page.plates, mapping, mapping.to_pixels(geometry.box), settings);
}

} // namespace veltrine::separations
