/*
 * Checks one level of content for nesting depth and syntax; when either check fails, a limitation
 * message naming the page goes into the inventory and the call returns normally.
 */
#include "content/scan_content.hpp"

#include "content/content_tokenizer.hpp"

#include <string>

namespace veltrine::inspector {

namespace {

std::string page_message(PageNumber page, std::string_view rest) {
    return "Page " + std::to_string(page) + std::string(rest);
}

} // namespace

void scan_content(const PdfDocument& /*document*/, std::string_view content,
                  const std::vector<QPDFObjectHandle>& /*resources*/, PageNumber page,
                  unsigned depth, std::optional<Transform> /*transform*/, double /*user_unit*/,
                  Inventory& inventory) {
    // Depth is tested first, so content at the limit is not read at all: depth 9 goes on to the
    // syntax check, depth 10 returns here.
    if (depth >= content_depth_limit) {
        inventory.limitations.insert(page_message(
            page, " has nested forms beyond the inspection depth; results may be incomplete."));
        return;
    }
    if (!check_content_syntax(content)) {
        inventory.limitations.insert(
            page_message(page, " content could not be decoded; results may be incomplete."));
        return;
    }
}

} // namespace veltrine::inspector
