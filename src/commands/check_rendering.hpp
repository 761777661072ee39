// The rendered figures a check reads for its total-ink rule: worked out from
// one render of the file per resolution, for every listed profile at once,
// and kept with the file's report, so that switching between profiles with
// the same resolution renders nothing again.
#pragma once

#include "command_context.hpp"
#include "kept_inspection.hpp"

#include <veltrine/preflight/profile.hpp>
#include <veltrine/preflight/rendered_facts.hpp>

#include <memory>
#include <string>

namespace veltrine::commands {

// The figures for a check of the file at a canonical granted path, from the
// report a command found for it, against `profile`; null when the profile
// applies no rule that needs a render. A file that can no longer be read, or
// that changed since its report was made, is not rendered: each page is
// listed as failed with the reason, as is each page a render failed on.
std::shared_ptr<const preflight::RenderedFacts>
rendered_facts_for_check(CommandContext& context, const std::string& canonical_path,
                         const FoundReport& found, const preflight::Profile& profile);

} // namespace veltrine::commands
