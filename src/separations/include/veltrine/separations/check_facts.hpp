// Renders what a profile's render-dependent rules read, for a check.
#pragma once

#include <veltrine/preflight/profile.hpp>
#include <veltrine/preflight/rendered_facts.hpp>
#include <veltrine/separations/separations_engine.hpp>

#include <span>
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

// Every page of the document rendered once at `dpi`, with total-ink figures
// for each of `settings` worked out from the same plates: one set of facts per
// settings, in the order given. A page that fails is listed in each with its
// reason.
std::vector<preflight::RenderedFacts> render_for_checks(SeparationsEngine& engine,
                                                        const SeparationsDocument& document,
                                                        unsigned dpi,
                                                        std::span<const InkSettings> settings);

} // namespace veltrine::separations
