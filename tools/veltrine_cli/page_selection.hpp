// The --pages option: which pages a command works on, as "1-3,7,10-" says.
#pragma once

#include <cstddef>
#include <expected>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace veltrine::cli {

struct PageSpan {
    std::size_t first = 1;
    std::size_t last = std::numeric_limits<std::size_t>::max(); // to the end
};

class PageSelection {
public:
    // Every page.
    PageSelection() : spans_{PageSpan{}} {}

    // Comma-separated pages and ranges: "5", "2-4", "7-" (to the last page),
    // "-3" (from the first). The error is a sentence.
    static std::expected<PageSelection, std::string> parse(std::string_view text);

    // The selected pages of a document of `count` pages, ascending, once each.
    [[nodiscard]] std::vector<std::size_t> pages(std::size_t count) const;

private:
    std::vector<PageSpan> spans_;
};

} // namespace veltrine::cli
