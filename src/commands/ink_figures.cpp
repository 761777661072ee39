#include "ink_figures.hpp"

namespace veltrine::commands {

std::size_t estimated_bytes(const InkFigures& figures) {
    std::size_t bytes = sizeof(InkFigures);
    for (const std::string& name : figures.settings.non_ink_names) {
        bytes += sizeof(std::string) + name.size();
    }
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

} // namespace veltrine::commands
