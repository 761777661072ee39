#include <veltrine/separations/ink_settings.hpp>

#include <algorithm>
#include <cctype>

namespace veltrine::separations {

std::vector<std::string> InkSettings::default_non_ink_names() {
    // The names prepress gives technical plates: coatings, opaque white
    // printed under the colours on film and foil, and the cutting, creasing
    // and perforating lines a finisher follows (English and German).
    return {"varnish", "lacquer",    "coating",     "lack",     "white", "weiss",
            "opaque",  "die",        "dieline",     "diecut",   "cut",   "cutting",
            "cutter",  "cutcontour", "crease",      "creasing", "perf",  "perforation",
            "fold",    "stanz",      "stanzkontur", "rill"};
}

namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

bool is_non_ink_plate(std::string_view plate, const std::vector<std::string>& non_ink_names) {
    // Whole words only: "Black" holds "lack" but is no varnish.
    const auto is_listed = [&](std::string_view word) {
        return std::ranges::any_of(
            non_ink_names, [&](const std::string& name) { return same_ignoring_case(word, name); });
    };
    if (is_listed(plate)) {
        return true;
    }
    std::size_t start = 0;
    while (start < plate.size()) {
        while (start < plate.size() &&
               std::isalpha(static_cast<unsigned char>(plate[start])) == 0) {
            ++start;
        }
        std::size_t end = start;
        while (end < plate.size() && std::isalpha(static_cast<unsigned char>(plate[end])) != 0) {
            ++end;
        }
        if (end > start && is_listed(plate.substr(start, end - start))) {
            return true;
        }
        start = end;
    }
    return false;
}

} // namespace veltrine::separations
