// What total ink counts and where it stops: the settings a printing
// condition gives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veltrine::separations {

struct InkSettings {
    // The most ink the paper takes, in percent (ISO 12647-2 coated stock).
    double max_percent = 300.0;
    // Over-limit areas smaller than this are too small to matter on press.
    double min_area_mm2 = 4.0;
    // Plates that are no ink on paper and stay out of the total, matched by
    // name without regard to case: a plate whose name contains one counts
    // as such a plate.
    std::vector<std::string> non_ink_names = default_non_ink_names();

    static std::vector<std::string> default_non_ink_names();

    friend bool operator==(const InkSettings&, const InkSettings&) = default;
};

// True when `plate` names a varnish, white, die line or another plate in
// `non_ink_names` rather than an ink on paper.
bool is_non_ink_plate(std::string_view plate, const std::vector<std::string>& non_ink_names);

} // namespace veltrine::separations
