// The rendered figures a check reads for its total-ink rule and the coverage
// table of the same render: worked out from one render of the file per
// resolution, for every listed profile at once, and kept with the file's
// report, so that switching between profiles with the same resolution, an
// export or the coverage table renders nothing again.
#pragma once

#include "command_context.hpp"
#include "kept_inspection.hpp"

#include <veltrine/preflight/coverage_table.hpp>
#include <veltrine/preflight/profile.hpp>
#include <veltrine/preflight/rendered_facts.hpp>

#include <expected>
#include <memory>
#include <string>

namespace veltrine::commands {

// A document's coverage table, or the sentence saying why it has none.
using CoverageAnswer = std::expected<std::shared_ptr<const preflight::CoverageTable>, std::string>;

// The figures for a check of the file at a canonical granted path, from the
// report a command found for it, against `profile`; null when the profile
// applies no rule that needs a render. A file that can no longer be read, or
// that changed since its report was made, is not rendered: each page is
// listed as failed with the reason, as is each page a render failed on.
std::shared_ptr<const preflight::RenderedFacts>
rendered_facts_for_check(CommandContext& context, const std::string& canonical_path,
                         const FoundReport& found, const preflight::Profile& profile);

// What an export lists beside its check.
struct ExportRenders {
    std::shared_ptr<const preflight::RenderedFacts> facts; // as rendered_facts_for_check
    // At the resolution the profile's total-ink rule renders at (the
    // default without one).
    CoverageAnswer coverage{nullptr};
};

// The figures and the coverage table for an export against `profile`, from
// one render at most, as rendered_facts_for_check makes the figures.
ExportRenders renders_for_export(CommandContext& context, const std::string& canonical_path,
                                 const FoundReport& found, const preflight::Profile& profile);

// The coverage table of the file rendered at `dpi`: the one kept with the
// report, else, when `render` is set, rendered (and kept when every page
// rendered); null when none is kept and `render` is not set. A file changed
// since its report was made is not rendered.
CoverageAnswer coverage_for_report(CommandContext& context, const std::string& canonical_path,
                                   const FoundReport& found, unsigned dpi, bool render);

} // namespace veltrine::commands
