#include "ghostscript/render_page_run.hpp"

#include "ghostscript/failure_reason.hpp"
#include "ghostscript/ghostscript_arguments.hpp"
#include "ghostscript/output_folder.hpp"
#include "ghostscript/render_files.hpp"
#include "process/child_process.hpp"

#include <veltrine/support/system_error_text.hpp>

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

namespace veltrine::separations {

namespace {

// Ghostscript announces each page on a line of its own as it starts it.
class PageAnnouncements {
public:
    // The page a complete line announces, if it is such a line. Lines are
    // gathered across pieces; only their starts are kept.
    template <typename OnPage>
    void feed(std::span<const char> bytes, OnPage&& on_page) {
        for (const char c : bytes) {
            if (c != '\n') {
                if (line_.size() < line_limit) {
                    line_.push_back(c);
                }
                continue;
            }
            if (line_.starts_with("Page ")) {
                std::size_t page = 0;
                const char* first = line_.data() + 5;
                const char* last = line_.data() + line_.size();
                const auto [end, error] = std::from_chars(first, last, page);
                if (error == std::errc() && end == last) {
                    on_page(page);
                }
            }
            line_.clear();
        }
    }

private:
    static constexpr std::size_t line_limit = 64;
    std::string line_;
};

std::uint64_t scaled(std::uint64_t value, std::size_t times) {
    return value > std::numeric_limits<std::uint64_t>::max() / times
               ? std::numeric_limits<std::uint64_t>::max()
               : value * times;
}

} // namespace

std::expected<PageRunEnd, std::string> render_page_run(const PageRunRender& render,
                                                       const RenderLimits& limits,
                                                       const PageReceiver& receive) {
    const std::size_t oversampling = std::max<std::size_t>(render.oversampling, 1);
    auto folder = OutputFolder::make();
    if (!folder) {
        return std::unexpected(folder.error());
    }
    std::vector<int> inherited = {render.file_descriptor};
    auto profile = output_profile_file(render.icc_profile);
    if (!profile) {
        return std::unexpected(profile.error());
    }
    if (profile->valid()) {
        inherited.push_back(profile->get());
    }
    const auto arguments = ghostscript_arguments(
        render.program,
        GhostscriptRender{.page = render.first_page,
                          .last_page = render.last_page,
                          .output_pattern = folder->output_pattern(),
                          .resolution = render.dpi * static_cast<unsigned>(oversampling),
                          .downscale = static_cast<unsigned>(oversampling),
                          .with_profile = profile->valid(),
                          .bleed_box = render.bleed_box});
    const std::size_t pages = render.last_page - render.first_page + 1;
    const ChildLimits child_limits{
        .address_space_bytes = limits.address_space_bytes,
        // The processor time of a whole run grows with its pages; a page that
        // hangs is stopped by the quiet time first.
        .cpu_seconds = scaled(limits.cpu_seconds, pages),
        .file_size_bytes = image_file_limit(render.largest_plate_pixels, oversampling),
        .wall_time = {},
        // Ghostscript announces each page as it starts it: a page that takes
        // longer than a render may is stopped.
        .quiet_time = limits.wall_time,
    };
    // Images are numbered from 1 in the order written: page first_page + n - 1
    // is "<n>.psd".
    std::size_t next_page = render.first_page; // the first page not yet handed over
    std::size_t started = 0;                   // the page Ghostscript works on
    const auto hand_over = [&](std::size_t page) {
        auto image = folder->take_image(page - render.first_page + 1);
        if (!image) {
            receive(page,
                    std::unexpected("Ghostscript wrote no plates for page " + std::to_string(page) +
                                    ": " + system_error_text(image.error()) + "."));
            return;
        }
        auto plates = read_plates(image->get(), limits.max_pixels);
        if (!plates) {
            receive(page, std::unexpected("Ghostscript could not render page " +
                                          std::to_string(page) + ": " + plates.error()));
            return;
        }
        receive(page, std::move(plates));
    };
    PageAnnouncements announcements;
    GhostscriptMessages messages;
    auto outcome = run_child(render.program, arguments, inherited, child_limits,
                             [&](std::span<const char> bytes) {
                                 messages.keep(bytes);
                                 announcements.feed(bytes, [&](std::size_t page) {
                                     // A page starting means every one before it is written.
                                     while (next_page < page && next_page <= render.last_page) {
                                         hand_over(next_page++);
                                     }
                                     started = page;
                                 });
                                 return true;
                             });
    if (!outcome) {
        return std::unexpected(outcome.error());
    }
    if (outcome->end == ChildOutcome::End::exited && outcome->exit_code == 0) {
        while (next_page <= render.last_page) {
            hand_over(next_page++);
        }
        return PageRunEnd{next_page, {}};
    }
    outcome->standard_error += messages.text();
    // The run ended on the page it had started, or before its first.
    const std::size_t stopped_at = std::max(started, next_page);
    if (outcome->end == ChildOutcome::End::exited) {
        return PageRunEnd{stopped_at, {}};
    }
    return PageRunEnd{stopped_at, render_failure_text(stopped_at, *outcome, limits, {})};
}

} // namespace veltrine::separations
