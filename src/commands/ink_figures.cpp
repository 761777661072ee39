/*
 * Estimates the memory a render's results take from the sizes of their records, lists and texts,
 * and must give the same number for the same contents, because KeptReports adds it on keeping and
 * works it out again to subtract it.
 */
#include "ink_figures.hpp"

namespace veltrine::commands {

std::size_t estimated_bytes(const InkFigures& figures) {
    std::size_t bytes = sizeof(InkFigures);
    for (const std::string& name : figures.settings.non_ink_names) {
        bytes += sizeof(std::string) + name.size();
    }
    // Shared facts count in full here; without facts only the struct and its names are counted.
    if (const auto& facts = figures.facts) {
        bytes += sizeof(preflight::RenderedFacts);
        for (const auto& page : facts->total_ink) {
            bytes += sizeof(page) + page.over_limit_regions.size() * sizeof(inspector::PdfBox);
        }
        for (const auto& failure : facts->failures) {
            bytes += sizeof(failure) + failure.reason.size();
        }
    }
    return bytes;
}

std::size_t estimated_bytes(const preflight::CoverageTable& table) {
    std::size_t bytes = sizeof(table) + table.colour_profile.size();
    for (const auto& plate : table.plates) {
        bytes += sizeof(plate) + plate.name.size();
    }
    for (const auto& row : table.pages) {
        bytes += sizeof(row) + row.error.size();
        if (row.coverage_percent) {
            bytes += row.coverage_percent->size() * sizeof(double);
        }
    }
    return bytes;
}

} // namespace veltrine::commands
