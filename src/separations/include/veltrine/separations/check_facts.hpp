// Renders what a profile's render-dependent rules read, for a check.
#pragma once

#include <veltrine/preflight/profile.hpp>
#include <veltrine/preflight/rendered_facts.hpp>
#include <veltrine/separations/separations_engine.hpp>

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

} // namespace veltrine::separations
