// One page's plates and figures: rendered by Ghostscript as a separate
// program, one render per processor at a time, kept within a memory budget.
#pragma once

#include <veltrine/separations/ink_settings.hpp>
#include <veltrine/separations/page_separations.hpp>
#include <veltrine/separations/render_limits.hpp>
#include <veltrine/separations/separations_document.hpp>

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace veltrine::separations {

// The plates' resolution the figures use unless told otherwise.
inline constexpr unsigned default_dpi = 150;
// Below 18 dpi a pixel is wider than a millimetre; above 1,200 an A4 page's
// plates pass the pixel limit.
inline constexpr unsigned min_dpi = 18;
inline constexpr unsigned max_dpi = 1200;

// The sentence refusing a resolution out of that range; nothing for one
// within it.
std::optional<std::string> resolution_refused(unsigned dpi);

struct PageSeparations {
    PageFigures figures;
    std::string colour_profile; // the name of the profile the render used
    std::shared_ptr<const SeparatedPage> plates;
};

struct EngineOptions {
    RenderLimits limits;
    // Plates of about twenty A4 pages at 150 dpi.
    std::size_t cache_budget_bytes = std::size_t{256} << 20;
    std::size_t concurrent_renders = 0; // 0: one per processor
    // Rendered at this multiple of the resolution and averaged down, so that
    // coverage follows the area shapes cover rather than the pixels they
    // touch.
    std::size_t oversampling = 2;
    std::string program = "gs"; // looked up on the PATH at each render
    // The most pages one run of the renderer takes: each run starts
    // Ghostscript once, and smaller runs share the processors out more evenly.
    std::size_t pages_per_run = 32;
};

// Takes each page's figures, or the sentence saying why it has none.
using PageSeparationsReceiver =
    std::function<void(std::size_t page, std::expected<PageSeparations, std::string> result)>;

class SeparationsEngine {
public:
    explicit SeparationsEngine(EngineOptions options = {});
    SeparationsEngine(const SeparationsEngine&) = delete;
    SeparationsEngine& operator=(const SeparationsEngine&) = delete;
    ~SeparationsEngine();

    // The page's figures (1-based page), rendering unless the same file,
    // page, resolution and profile were rendered before. Safe to call from
    // several threads. The error is one sentence for the user.
    std::expected<PageSeparations, std::string> page(const SeparationsDocument& document,
                                                     std::size_t page, unsigned dpi,
                                                     const InkSettings& settings);

    // The figures of each of `pages` (1-based), as `page` gives them, handed to
    // `receive` as each is ready. Pages not kept are rendered several to a
    // run of the renderer, the runs side by side as far as the queue lets
    // them; `receive` may be called from several threads at once, once for
    // each page. Returns when every page has been handed over.
    void pages(const SeparationsDocument& document, std::span<const std::size_t> pages,
               unsigned dpi, const InkSettings& settings, const PageSeparationsReceiver& receive);

    // The total-ink figures of a page already rendered (its plates still
    // held) against other settings, without rendering again.
    static TotalInkFigures total_ink(const SeparationsDocument& document,
                                     const PageSeparations& page, const InkSettings& settings);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace veltrine::separations
