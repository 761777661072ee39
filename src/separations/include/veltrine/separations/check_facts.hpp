// Renders what a profile's render-dependent rules read, for a check, and the
// coverage table from the same render.
#pragma once

#include <veltrine/preflight/coverage_table.hpp>
#include <veltrine/preflight/profile.hpp>
#include <veltrine/preflight/rendered_facts.hpp>
#include <veltrine/separations/separations_engine.hpp>

#include <expected>
#include <span>
#include <string>
#include <vector>

namespace veltrine::separations {

// The ink settings a profile's total-ink rule gives (the defaults without one).
InkSettings ink_settings(const preflight::Profile& profile);

// The resolution the profile's total-ink rule renders at.
unsigned check_dpi(const preflight::Profile& profile);

// Every page of the document rendered at the profile's resolution, with its
// total-ink figures; a page that fails is listed with its reason.
preflight::RenderedFacts render_for_check(SeparationsEngine& engine,
                                          const SeparationsDocument& document,
                                          const preflight::Profile& profile);

// What one render of every page gives.
struct DocumentRenders {
    // One set of facts per settings asked for, in the order given.
    std::vector<preflight::RenderedFacts> facts;
    // The coverage table, or the first page's error when no page rendered.
    std::expected<preflight::CoverageTable, std::string> coverage;
};

// Every page of the document rendered once at `dpi`, with total-ink figures
// for each of `settings` (none: the coverage table alone) worked out from the
// same plates, and the document's coverage table. A page that fails is listed
// in each set of facts and in the table with its reason.
DocumentRenders render_for_checks(SeparationsEngine& engine, const SeparationsDocument& document,
                                  unsigned dpi, std::span<const InkSettings> settings);

} // namespace veltrine::separations
