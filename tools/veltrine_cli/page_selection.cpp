/*
 * Parses the selection into spans without knowing the document's length, then turns them into page
 * numbers once the count is given. An open end stays at the largest size_t until pages clips it.
 */
#include "page_selection.hpp"

#include <algorithm>
#include <charconv>

namespace veltrine::cli {

namespace {

std::expected<std::size_t, std::string> page_number(std::string_view text, std::string_view all) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0) {
        return std::unexpected("--pages takes page numbers from 1 and ranges such as 2-5, "
                               "separated by commas, not \"" +
                               std::string(all) + "\".");
    }
    return value;
}

} // namespace

std::expected<PageSelection, std::string> PageSelection::parse(std::string_view text) {
    PageSelection selection;
    // A new selection holds the span of every page, which would swallow whatever is parsed.
    selection.spans_.clear();
    std::size_t start = 0;
    // Using <= lets an empty text or a trailing comma yield one empty part, which page_number
    // refuses. In "1-3,7,10-" the last part ends at 9, the text's size, so start becomes 10 and
    // the loop ends.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view part = text.substr(start, comma - start);
        start = comma + 1;
        const std::size_t dash = part.find('-');
        PageSpan span;
        if (dash == std::string_view::npos) {
            auto page = page_number(part, text);
            if (!page) {
                return std::unexpected(page.error());
            }
            span = PageSpan{*page, *page};
        } else {
            // A missing side keeps PageSpan's default: "-3" is 1 to 3, "10-" runs to the end.
            // "2-3-4" splits at the first dash and fails on "3-4".
            if (dash > 0) {
                auto first = page_number(part.substr(0, dash), text);
                if (!first) {
                    return std::unexpected(first.error());
                }
                span.first = *first;
            }
            if (dash + 1 < part.size()) {
                auto last = page_number(part.substr(dash + 1), text);
                if (!last) {
                    return std::unexpected(last.error());
                }
                span.last = *last;
            }
            // A lone "-" would otherwise keep both defaults and mean every page.
            if (part.size() == 1 || span.first > span.last) {
                return std::unexpected("--pages has the range \"" + std::string(part) +
                                       "\", which holds no page.");
            }
        }
        selection.spans_.push_back(span);
    }
    return selection;
}

std::vector<std::size_t> PageSelection::pages(std::size_t count) const {
    std::vector<std::size_t> pages;
    for (const PageSpan& span : spans_) {
        // With 8 pages, "1-3,7,10-" gives 1, 2, 3, 7; the span from 10 adds nothing and is no
        // error.
        for (std::size_t page = span.first; page <= std::min(span.last, count); ++page) {
            pages.push_back(page);
        }
    }
    // unique drops only neighbouring repeats, so sorting comes first: "3,1-4" gives 3, 1, 2, 3, 4
    // and ends as 1, 2, 3, 4.
    std::ranges::sort(pages);
    const auto repeats = std::ranges::unique(pages);
    pages.erase(repeats.begin(), repeats.end());
    return pages;
}

} // namespace veltrine::cli
