#include "check_rendering.hpp"

#include "file_identity.hpp"

#include <veltrine/preflight/check_report.hpp>
#include <veltrine/separations/check_facts.hpp>

#include <algorithm>
#include <vector>

namespace veltrine::commands {

namespace {

using separations::InkSettings;

constexpr std::string_view changed_text =
    "The file changed after it was inspected; open it again to check its total ink.";

std::shared_ptr<const preflight::RenderedFacts> every_page_failed(unsigned dpi, std::size_t pages,
                                                                  const std::string& reason) {
    auto facts = std::make_shared<preflight::RenderedFacts>();
    facts->dpi = dpi;
    for (std::size_t page = 1; page <= pages; ++page) {
        facts->failures.push_back({static_cast<inspector::PageNumber>(page), reason});
    }
    return facts;
}

// The settings the render works figures out for: the check's own first, then
// those of every other listed profile that checks total ink at the same
// resolution, each once.
std::vector<InkSettings> settings_at(unsigned dpi, const InkSettings& own,
                                     const std::vector<preflight::Profile>& listed) {
    std::vector<InkSettings> wanted{own};
    for (const auto& profile : listed) {
        if (!preflight::needs_render(profile) || separations::check_dpi(profile) != dpi) {
            continue;
        }
        auto settings = separations::ink_settings(profile);
        if (std::find(wanted.begin(), wanted.end(), settings) == wanted.end()) {
            wanted.push_back(std::move(settings));
        }
    }
    return wanted;
}

} // namespace

std::shared_ptr<const preflight::RenderedFacts>
rendered_facts_for_check(CommandContext& context, const std::string& canonical_path,
                         const FoundReport& found, const preflight::Profile& profile) {
    if (!preflight::needs_render(profile)) {
        return nullptr;
    }
    const unsigned dpi = separations::check_dpi(profile);
    const InkSettings settings = separations::ink_settings(profile);
    const std::size_t pages = found.report->pages.size();
    // Only the file the report describes is rendered, so that the rules read
    // one state of it; its figures describe that state alone.
    const auto now = file_identity(canonical_path);
    if (!now) {
        return every_page_failed(dpi, pages, now.error());
    }
    if (!found.identity || *found.identity != *now) {
        context.reports.forget_figures(canonical_path, found.report);
        return every_page_failed(dpi, pages, std::string(changed_text));
    }
    if (auto kept = context.reports.find_figures(canonical_path, found.report, dpi, settings)) {
        return kept;
    }
    const auto document = separations::open_separations_document(canonical_path, FinalLink::refuse);
    if (!document) {
        return every_page_failed(dpi, pages, document.error());
    }
    if (document->identity != *found.identity) {
        return every_page_failed(dpi, pages, std::string(changed_text));
    }
    // Every listed profile's figures come from this one render. A profile
    // file opened later, with settings no listed profile had, renders the
    // file again at its first check (from the engine's kept plates while
    // they last).
    const auto wanted = settings_at(dpi, settings, context.profiles.listed());
    auto facts = separations::render_for_checks(context.engine, *document, dpi, wanted);
    auto own = std::make_shared<const preflight::RenderedFacts>(std::move(facts.front()));
    // Figures with a page that failed are not kept: what made it fail (a
    // missing Ghostscript, a render that timed out on a busy machine) may
    // have passed by the next check.
    if (own->failures.empty()) {
        std::vector<InkFigures> kept{{dpi, wanted.front(), own}};
        for (std::size_t index = 1; index < wanted.size(); ++index) {
            kept.push_back(
                {dpi, wanted[index],
                 std::make_shared<const preflight::RenderedFacts>(std::move(facts[index]))});
        }
        context.reports.keep_figures(canonical_path, found.report, std::move(kept));
    }
    return own;
}

} // namespace veltrine::commands
