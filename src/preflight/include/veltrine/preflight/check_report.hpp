// Checking a finished report against a profile. Reads only the report: the
// PDF is never opened again.
#pragma once

#include <veltrine/inspector/report.hpp>
#include <veltrine/preflight/finding.hpp>
#include <veltrine/preflight/profile.hpp>
#include <veltrine/preflight/rendered_facts.hpp>

#include <string_view>
#include <vector>

namespace veltrine::preflight {

CheckResult check_report(const inspector::DocumentInspection& report, const Profile& profile);

// The same, with the figures of the rendered pages for the rules that need a
// render (total ink). Without them (`rendered` null, as `check --no-render`
// asks) each such rule the profile applies is listed as not checked, in an
// info finding, never passed in silence.
CheckResult check_report(const inspector::DocumentInspection& report, const Profile& profile,
                         const RenderedFacts* rendered);

// True when the profile applies a rule that needs the pages rendered.
bool needs_render(const Profile& profile);

// The ids of the rules the profile applies, in the order they are checked:
// every id a finding can carry under this profile.
std::vector<std::string_view> applied_rule_ids(const Profile& profile);

} // namespace veltrine::preflight
