#include "pdf/page_tree_shape.hpp"

#include <qpdf/QPDF.hh>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace veltrine::inspector {

namespace {

constexpr std::uint64_t count_ceiling = std::uint64_t{1} << 62U;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return std::min(count_ceiling, a + std::min(b, count_ceiling));
}

bool is_node(QPDFObjectHandle object) {
    return object.isDictionary() && object.hasKey("/Kids");
}

// The root the object model starts from: it climbs "Parent" links from the
// catalog's "Pages" when they are present.
QPDFObjectHandle tree_root(QPDF& qpdf) {
    QPDFObjectHandle pages = qpdf.getRoot().getKey("/Pages");
    std::set<QPDFObjGen> seen;
    while (pages.isDictionary() && pages.hasKey("/Parent") &&
           seen.insert(pages.getObjGen()).second) {
        pages = pages.getKey("/Parent");
    }
    return pages;
}

struct Frame {
    QPDFObjectHandle node;
    QPDFObjectHandle kids;
    int next = 0;
    int count = 0;
    std::uint64_t pages = 0;
};

// Pages counted once per path, or nothing when the walk meets a loop or
// passes the depth limit (`too_deep` tells which).
std::optional<std::uint64_t> count_pages(QPDFObjectHandle root, std::uint64_t& entries,
                                         bool& too_deep) {
    std::map<QPDFObjGen, std::uint64_t> counted;
    std::set<QPDFObjGen> on_path;
    std::vector<Frame> path;
    const auto enter = [&](QPDFObjectHandle node) {
        QPDFObjectHandle kids = node.getKey("/Kids");
        const int count = kids.isArray() ? kids.getArrayNItems() : 0;
        entries = saturating_add(entries, static_cast<std::uint64_t>(count));
        if (node.isIndirect()) {
            on_path.insert(node.getObjGen());
        }
        path.push_back({node, kids, 0, count, 0});
    };
    enter(root);
    std::uint64_t total = 0;
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.next == frame.count) {
            const std::uint64_t pages = frame.pages;
            if (frame.node.isIndirect()) {
                on_path.erase(frame.node.getObjGen());
                counted[frame.node.getObjGen()] = pages;
            }
            path.pop_back();
            if (path.empty()) {
                total = pages;
            } else {
                path.back().pages = saturating_add(path.back().pages, pages);
            }
            continue;
        }
        QPDFObjectHandle kid = frame.kids.getArrayItem(frame.next++);
        if (!is_node(kid)) {
            frame.pages = saturating_add(frame.pages, 1);
            continue;
        }
        if (kid.isIndirect()) {
            if (on_path.contains(kid.getObjGen())) {
                return std::nullopt;
            }
            if (const auto found = counted.find(kid.getObjGen()); found != counted.end()) {
                frame.pages = saturating_add(frame.pages, found->second);
                continue;
            }
        }
        if (path.size() > page_tree_depth_limit) {
            too_deep = true;
            return std::nullopt;
        }
        enter(kid);
    }
    return total;
}

} // namespace

std::expected<void, std::string> check_page_tree_shape(QPDF& qpdf) {
    std::uint64_t entries = 0;
    bool too_deep = false;
    std::optional<std::uint64_t> pages;
    try {
        QPDFObjectHandle root = tree_root(qpdf);
        if (!is_node(root)) {
            return {};
        }
        pages = count_pages(root, entries, too_deep);
    } catch (const std::exception&) {
        return {};
    }
    if (too_deep) {
        return std::unexpected(
            std::string("This file could not be read as a PDF: its page tree is nested more "
                        "than 256 levels deep."));
    }
    if (pages && *pages > entries) {
        return std::unexpected(std::string(
            "This file could not be read as a PDF: its page tree shares branches between "
            "several parents."));
    }
    return {};
}

} // namespace veltrine::inspector
