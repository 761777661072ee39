// What one inspection gathers while it walks the pages.
#pragma once

#include "function_evaluations.hpp"
#include "pdf/object_id.hpp"

#include <veltrine/inspector/report.hpp>

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace veltrine::inspector {

using PageSet = std::set<PageNumber>;

struct SpotEntry {
    std::string kind;
    PageSet pages;
    std::optional<SpotAlternate> alternate;
    // Alternates other definitions of the same name give, each distinct
    // from the first and from one another.
    std::vector<SpotAlternate> other_alternates;
};

struct ColorEntry {
    std::vector<double> components;
    PageSet pages;
};

struct IccUse {
    IccProfile profile;
    PageSet pages;
};

// Ordered containers keep the report the same from one run to the next:
// text by bytes, tuples member by member, absent before present, false
// before true.
struct Inventory {
    std::vector<ImageResource> images;
    std::vector<SpotPath> spot_paths;
    std::vector<ColorRegion> color_regions;
    std::vector<PrintingAnnotation> printing_annotations;
    // Inline images recorded on the page `inline_images_page`, which names
    // the next one.
    PageNumber inline_images_page = 0;
    std::size_t inline_images_on_page = 0;
    // Annotation entries looked at so far, printing or not.
    std::size_t annotations_examined = 0;
    // Each ICC profile object is parsed once; nothing = tried and unreadable.
    std::unordered_map<ObjectId, std::optional<IccProfile>, ObjectIdHash> icc_cache;
    std::set<std::string> color_spaces;
    std::map<std::string, SpotEntry> spots;
    // (base name, embedded, subtype) -> pages: fonts of one name and
    // embedding but different subtypes are different fonts.
    std::map<std::tuple<std::string, std::optional<bool>, std::optional<std::string>>, PageSet>
        fonts;
    // (label, colour space) -> components and pages.
    std::map<std::pair<std::string, std::string>, ColorEntry> colors;
    // Page-level limitation messages; any of them makes a report incomplete.
    std::set<std::string> limitations;
    // (role, fingerprint) -> profile and pages.
    std::map<std::pair<std::string, std::string>, IccUse> icc_uses;
    // Transparency and actions, each told once per page, kind and detail.
    std::set<TransparencyUse> transparency;
    std::set<ActionUse> actions;
    // Tint transforms evaluated for spot alternates.
    FunctionEvaluations functions;
};

inline PageList page_list(const PageSet& pages) {
    return {pages.begin(), pages.end()};
}

} // namespace veltrine::inspector
