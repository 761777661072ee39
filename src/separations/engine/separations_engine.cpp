/*
 * Answers requests for separated pages from a cache of plates, running Ghostscript for those not
 * in it, and works out the ink figures from the plates on each request, so changed ink settings
 * need no new render. A request for one page goes through the shared renders, then a slot, then a
 * run of its own. A request for many pages is cut into spans that several threads take in turn,
 * one slot to a span. Both ways fill the same cache and share the step from plates to figures.
 * Page numbers count from 1, so page n has its geometry at index n - 1.
 */
#include "engine/render_cache.hpp"
#include "engine/render_slots.hpp"
#include "engine/shared_renders.hpp"
#include "figures/page_figures.hpp"
#include "figures/page_mapping.hpp"
#include "ghostscript/failure_reason.hpp"
#include "ghostscript/render_files.hpp"
#include "ghostscript/render_page_run.hpp"
#include "ghostscript/render_plates.hpp"
#include "process/find_program.hpp"

#include <veltrine/separations/separations_engine.hpp>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace veltrine::separations {

std::optional<std::string> resolution_refused(unsigned dpi) {
    if (dpi >= min_dpi && dpi <= max_dpi) {
        return std::nullopt;
    }
    return "The resolution must be from " + std::to_string(min_dpi) + " to " +
           std::to_string(max_dpi) + " dpi.";
}

namespace {

using Plates = std::shared_ptr<const SeparatedPage>;

bool turned(const PageGeometry& geometry) {
    return geometry.rotation == 90 || geometry.rotation == 270;
}

// The plates' size in pixels, as shown.
std::pair<std::size_t, std::size_t> plate_size(const PageGeometry& geometry, unsigned dpi) {
    // An area of 600 by 800 points turned by 90 is 800 points across and 600 down.
    const double across = turned(geometry) ? geometry.rendered.height : geometry.rendered.width;
    const double down = turned(geometry) ? geometry.rendered.width : geometry.rendered.height;
    return {pixels_across(across, dpi), pixels_across(down, dpi)};
}

PageSeparations page_separations(const SeparationsDocument& document, std::size_t page,
                                 unsigned dpi, Plates plates, const InkSettings& settings) {
    const PageGeometry& geometry = document.pages[page - 1];
    // The mapping takes the plates' actual pixel size rather than one computed from the
    // resolution, so the box lands on the pixels that are there.
    const PageMapping mapping(geometry.rendered, geometry.rotation, plates->width, plates->height);
    const PixelRect box = mapping.to_pixels(geometry.box);
    PageSeparations result;
    result.figures.page = page;
    result.figures.dpi = dpi;
    result.figures.box_name = geometry.box_name;
    result.figures.box = geometry.box;
    result.figures.rendered = geometry.rendered;
    result.figures.plates = plate_figures(*plates, box, settings);
    result.figures.total_ink = total_ink_figures(*plates, mapping, box, settings);
    result.colour_profile = document.colour_profile.name;
    result.plates = std::move(plates);
    return result;
}

// Consecutive pages rendered by one run: the same box kind throughout.
struct PageSpan {
    std::size_t first = 0;
    std::size_t last = 0;
};

} // namespace

struct SeparationsEngine::State {
    // Zero `concurrent_renders` means one render per processor; hardware_concurrency may itself
    // return 0 when it cannot tell, hence the floor of 1.
    explicit State(EngineOptions given)
        : options(std::move(given)), cache(options.cache_budget_bytes),
          slot_count(options.concurrent_renders != 0
                         ? options.concurrent_renders
                         : std::max(1U, std::thread::hardware_concurrency())),
          slots(slot_count) {}

    // Whatever can change the plates between two requests to one engine has to be in this key. The
    // oversampling is left out because it is fixed when the engine is made, and the ink settings
    // because they act on the figures alone.
    RenderKey key(const SeparationsDocument& document, std::size_t page, unsigned dpi) const {
        return RenderKey{document.identity, page, dpi, document.colour_profile.key};
    }

    // One page alone, in a slot the caller holds.
    std::expected<Plates, std::string> render_alone(const std::string& program,
                                                    const SeparationsDocument& document,
                                                    std::size_t page, unsigned dpi) {
        const PageGeometry& geometry = document.pages[page - 1];
        auto rendered = render_plates(
            PlateRender{
                .program = program,
                .file_descriptor = document.file.get(),
                .page = page,
                .dpi = dpi,
                .oversampling = options.oversampling,
                .bleed_box = geometry.has_bleed_box,
                .width_pt = turned(geometry) ? geometry.rendered.height : geometry.rendered.width,
                .height_pt = turned(geometry) ? geometry.rendered.width : geometry.rendered.height,
                .icc_profile = document.colour_profile.bytes,
            },
            options.limits);
        if (!rendered) {
            return std::unexpected(std::move(rendered.error()));
        }
        Plates plates = std::make_shared<const SeparatedPage>(std::move(*rendered));
        // Failures are not kept, so a failed page is tried again on the next request. The pointer
        // returned keeps the plates alive even if the cache declines or drops them.
        cache.keep(key(document, page, dpi), plates);
        return plates;
    }

    // The pages of `span` in as few runs as their errors allow, in a slot the
    // caller holds; each page's plates or failure go to `deliver`.
    void render_span(
        const std::string& program, const SeparationsDocument& document, PageSpan span,
        unsigned dpi,
        const std::function<void(std::size_t, std::expected<Plates, std::string>)>& deliver) {
        // One run serves pages of different sizes, so it is given the largest, with a pixel to
        // spare each way: plates of 99 by 199 count as 100 by 200, or 20000 pixels.
        std::size_t largest = 0;
        for (std::size_t page = span.first; page <= span.last; ++page) {
            const auto [width, height] = plate_size(document.pages[page - 1], dpi);
            largest = std::max(largest, (width + 1) * (height + 1));
        }
        bool page_by_page = false;
        std::size_t error_stops = 0;
        std::size_t next = span.first;
        while (next <= span.last) {
            // A single page goes alone, and so does the rest of a span whose
            // runs keep stopping at errors.
            if (next == span.last || page_by_page) {
                deliver(next, render_alone(program, document, next, dpi));
                ++next;
                continue;
            }
            // The loop goes on after the stopping point without looking back, so it relies on the
            // pages before that point having gone through the callback by the time this returns.
            // The bleed box setting of the first page speaks for the whole run, which holds
            // because a span has one box kind throughout.
            auto end = render_page_run(
                PageRunRender{
                    .program = program,
                    .file_descriptor = document.file.get(),
                    .first_page = next,
                    .last_page = span.last,
                    .dpi = dpi,
                    .oversampling = options.oversampling,
                    .bleed_box = document.pages[next - 1].has_bleed_box,
                    .largest_plate_pixels = largest,
                    .icc_profile = document.colour_profile.bytes,
                },
                options.limits,
                [&](std::size_t page, std::expected<SeparatedPage, std::string> plates) {
                    if (!plates) {
                        deliver(page, std::unexpected(std::move(plates.error())));
                        return;
                    }
                    Plates kept = std::make_shared<const SeparatedPage>(std::move(*plates));
                    cache.keep(key(document, page, dpi), kept);
                    deliver(page, std::move(kept));
                });
            if (!end) {
                // The run could not even start: each page says why.
                for (; next <= span.last; ++next) {
                    deliver(next, std::unexpected(end.error()));
                }
                return;
            }
            if (end->stopped_at > span.last) {
                return;
            }
            const std::size_t stopped = end->stopped_at;
            // A stop with a reason is that page's answer and does not count towards going page by
            // page. A stop without one does: in a span of 1 to 10, stops at 4 and then at 7 have
            // both rendered alone and 8 to 10 follow singly, while a stop at 1 sends 2 to 10
            // singly at once.
            if (!end->failure.empty()) {
                deliver(stopped, std::unexpected(std::move(end->failure)));
            } else {
                // Alone, the page may render through what stopped the run.
                deliver(stopped, render_alone(program, document, stopped, dpi));
                // A run that stops on its first page, or stops again, meets
                // errors a run would meet on every page.
                page_by_page = stopped == next || ++error_stops > 1;
            }
            next = stopped + 1;
        }
    }

    // Declared first because the cache and `slot_count` are initialised from it, and members are
    // initialised in the order of their declaration.
    EngineOptions options;
    RenderCache cache;
    SharedRenders renders;
    std::size_t slot_count; // renders at a time: before `slots`, which it sizes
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
    if (auto refused = resolution_refused(dpi)) {
        return std::unexpected(std::move(*refused));
    }
    auto plates = state_->cache.find(state_->key(document, page, dpi));
    if (!plates) {
        // Looked up after a cache miss only, so kept plates can be shown even when Ghostscript is
        // not found.
        const auto program = find_program_on_path(state_->options.program);
        if (!program) {
            return std::unexpected(ghostscript_missing_text());
        }
        State& state = *state_;
        auto rendered = state.renders.render(state.key(document, page, dpi), [&] {
            // Kept by a render that ended just before this one was asked for.
            if (auto kept = state.cache.find(state.key(document, page, dpi))) {
                return SharedRenders::Result(std::move(kept));
            }
            // Taken inside the shared render, so that requests waiting for another's plates hold
            // no slot, and after the second look at the cache, so that a hit there need not queue.
            const RenderSlots::Held slot(state.slots);
            return state.render_alone(*program, document, page, dpi);
        });
        if (!rendered) {
            return std::unexpected(std::move(rendered.error()));
        }
        plates = std::move(*rendered);
    }
    return page_separations(document, page, dpi, std::move(plates), settings);
}

// Returns once the wanted pages are answered. Answers may come out of order and, with helper
// threads at work, from several threads at once, so `receive` has to cope with both.
void SeparationsEngine::pages(const SeparationsDocument& document,
                              std::span<const std::size_t> pages, unsigned dpi,
                              const InkSettings& settings, const PageSeparationsReceiver& receive) {
    State& state = *state_;
    const auto refuse_all = [&](const std::string& reason) {
        for (const std::size_t page : pages) {
            receive(page, std::unexpected(reason));
        }
    };
    if (auto refused = resolution_refused(dpi)) {
        refuse_all(*refused);
        return;
    }
    // Kept pages and pages that cannot be rendered are answered at once; the
    // rest are gathered in order.
    std::vector<std::size_t> wanted;
    for (const std::size_t page : pages) {
        if (page == 0 || page > document.pages.size()) {
            receive(page,
                    std::unexpected("The document has no page " + std::to_string(page) + "."));
        } else if (auto plates = state.cache.find(state.key(document, page, dpi))) {
            receive(page, page_separations(document, page, dpi, std::move(plates), settings));
        } else if (const auto [width, height] = plate_size(document.pages[page - 1], dpi);
                   auto refused =
                       over_pixel_limit(page, width, height, dpi, state.options.limits)) {
            receive(page, std::unexpected(std::move(*refused)));
        } else {
            wanted.push_back(page);
        }
    }
    if (wanted.empty()) {
        return;
    }
    // Sorting brings consecutive pages together and puts repeats side by side, so that each is
    // rendered once: 5, 3, 3, 4 becomes 3, 4, 5.
    std::ranges::sort(wanted);
    wanted.erase(std::ranges::unique(wanted).begin(), wanted.end());
    const auto program = find_program_on_path(state.options.program);
    if (!program) {
        for (const std::size_t page : wanted) {
            receive(page, std::unexpected(ghostscript_missing_text()));
        }
        return;
    }
    // Spans of consecutive pages with the same box to render, cut so that
    // every processor has a share and no run grows past its most pages.
    const std::size_t workers = std::min(state.slot_count, wanted.size());
    // The share is rounded up: 10 pages for 4 workers give (10 + 3) / 4 = 3 pages a span, or 2 if
    // `pages_per_run` is 2. A `pages_per_run` of 0 counts as 1, since std::clamp needs an upper
    // bound no smaller than the lower.
    const std::size_t span_pages =
        std::clamp<std::size_t>((wanted.size() + workers - 1) / workers, 1,
                                std::max<std::size_t>(state.options.pages_per_run, 1));
    std::vector<PageSpan> spans;
    for (const std::size_t page : wanted) {
        // A gap, a full span or a change of box kind starts a new span: at 3 pages a span, 3, 4,
        // 5, 6 and 9 become 3 to 5, 6 alone and 9 alone.
        if (!spans.empty() && spans.back().last + 1 == page &&
            spans.back().last - spans.back().first + 1 < span_pages &&
            document.pages[page - 1].has_bleed_box ==
                document.pages[spans.back().first - 1].has_bleed_box) {
            spans.back().last = page;
        } else {
            spans.push_back(PageSpan{page, page});
        }
    }
    const auto deliver = [&](std::size_t page, std::expected<Plates, std::string> plates) {
        if (!plates) {
            receive(page, std::unexpected(std::move(plates.error())));
            return;
        }
        receive(page, page_separations(document, page, dpi, std::move(*plates), settings));
    };
    std::atomic<std::size_t> next_span{0};
    const auto work = [&] {
        // The atomic increment gives each index to one thread, and a thread that is done early
        // takes the next span left.
        for (std::size_t index = next_span++; index < spans.size(); index = next_span++) {
            // Held for one span rather than for the whole call, so other requests can have a turn
            // between spans.
            const RenderSlots::Held slot(state.slots);
            state.render_span(*program, document, spans[index], dpi, deliver);
        }
    };
    // Declared after everything `work` refers to, so the threads are joined before any of that is
    // destroyed.
    std::vector<std::jthread> helpers;
    // Counting from 1 leaves a share to the calling thread: 3 spans and 4 workers start 2 helpers.
    for (std::size_t worker = 1; worker < std::min(workers, spans.size()); ++worker) {
        helpers.emplace_back(work);
    }
    work();
}

// Needs the document the page came from, since its geometry is paired here with the page's plates.
// Nothing is rendered, and a page number beyond the document makes at() throw.
TotalInkFigures SeparationsEngine::total_ink(const SeparationsDocument& document,
                                             const PageSeparations& page,
                                             const InkSettings& settings) {
    const PageGeometry& geometry = document.pages.at(page.figures.page - 1);
    const PageMapping mapping(geometry.rendered, geometry.rotation, page.plates->width,
                              page.plates->height);
    return total_ink_figures(*page.plates, mapping, mapping.to_pixels(geometry.box), settings);
}

} // namespace veltrine::separations
