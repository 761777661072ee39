// The total-ink figures of a document's pages rendered at one resolution,
// against one printing condition's ink settings: what a check's total-ink
// rule reads, kept with the report so that a check against another profile
// with the same resolution renders nothing again. The coverage table of the
// same render is kept beside them.
#pragma once

#include <veltrine/preflight/coverage_table.hpp>
#include <veltrine/preflight/rendered_facts.hpp>
#include <veltrine/separations/ink_settings.hpp>

#include <cstddef>
#include <memory>

namespace veltrine::commands {

struct InkFigures {
    unsigned dpi = 0;
    separations::InkSettings settings;
    std::shared_ptr<const preflight::RenderedFacts> facts;

    // True for the figures a check at `wanted_dpi` with `wanted` settings reads.
    [[nodiscard]] bool serves(unsigned wanted_dpi, const separations::InkSettings& wanted) const {
        return dpi == wanted_dpi && settings == wanted;
    }
};

// About the bytes the figures take in memory: their records, regions and
// texts.
std::size_t estimated_bytes(const InkFigures& figures);
std::size_t estimated_bytes(const preflight::CoverageTable& table);

} // namespace veltrine::commands
