// Consecutive pages' plates from one run of Ghostscript, each page handed
// over as soon as Ghostscript has finished it: one start of the renderer for
// many pages, and a page's figures worked out while the next one renders.
#pragma once

#include <veltrine/separations/plate_raster.hpp>
#include <veltrine/separations/render_limits.hpp>

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace veltrine::separations {

struct PageRunRender {
    std::string program;      // Ghostscript's absolute path
    int file_descriptor = -1; // the PDF, open for reading
    std::size_t first_page = 1;
    std::size_t last_page = 1;
    unsigned dpi = 150;           // the resolution of the plates
    std::size_t oversampling = 2; // rendered at dpi × this, averaged down
    bool bleed_box = false;       // every page of the run has a bleed box to render
    // The most pixels a plate of any page of the run has, each page checked
    // against the limit before.
    std::size_t largest_plate_pixels = 0;
    std::string_view icc_profile; // the output profile's bytes; empty for Ghostscript's own
};

// Each page's plates, or the sentence saying why that page has none.
using PageReceiver =
    std::function<void(std::size_t page, std::expected<SeparatedPage, std::string> plates)>;

// How far a run got: every page before `stopped_at` was handed over. A run
// that reached its end has `stopped_at` past its last page. Otherwise the
// run ended on page `stopped_at`: when `failure` holds a sentence, that page
// exceeded a bound and the sentence is its reason; when it is empty, the run
// met an error the page might not meet on its own (a run stops at any error,
// even one Ghostscript would have rendered through), so render it alone.
struct PageRunEnd {
    std::size_t stopped_at = 0;
    std::string failure;
};

// Runs Ghostscript once over the pages within `limits`, its bounds on time
// and processor time holding for each page. `receive` is called on this
// thread, page by page in order. The error is one sentence, when the run
// could not be made at all.
std::expected<PageRunEnd, std::string> render_page_run(const PageRunRender& render,
                                                       const RenderLimits& limits,
                                                       const PageReceiver& receive);

} // namespace veltrine::separations
