#include "check_rendering.hpp"

#include "file_identity.hpp"

#include <veltrine/preflight/check_report.hpp>
#include <veltrine/separations/check_facts.hpp>

#include <algorithm>
#include <optional>
#include <vector>

namespace veltrine::commands {

namespace {

using separations::InkSettings;

constexpr std::string_view changed_for_check =
    "The file changed after it was inspected; open it again to check its total ink.";
constexpr std::string_view changed_for_coverage =
    "The file changed after it was inspected; open it again to work out its ink coverage.";

// What a command needs of a render of the file at one resolution.
struct Wanted {
    unsigned dpi = 0;
    // The check's settings when it needs total-ink figures.
    std::optional<InkSettings> settings{};
    bool coverage = false;
    // Whether to render what is not kept.
    bool render = true;
};

struct Renders {
    std::shared_ptr<const preflight::RenderedFacts> facts;
    CoverageAnswer coverage{nullptr};
};

std::shared_ptr<const preflight::RenderedFacts> every_page_failed(unsigned dpi, std::size_t pages,
                                                                  const std::string& reason) {
    auto facts = std::make_shared<preflight::RenderedFacts>();
    facts->dpi = dpi;
    for (std::size_t page = 1; page <= pages; ++page) {
        facts->failures.push_back({static_cast<inspector::PageNumber>(page), reason});
    }
    return facts;
}

// The settings the render works figures out for: the check's own first, when
// it has any, then those of every other listed profile that checks total ink
// at the same resolution, each once.
std::vector<InkSettings> settings_at(unsigned dpi, const std::optional<InkSettings>& own,
                                     const std::vector<preflight::Profile>& listed) {
    std::vector<InkSettings> wanted;
    if (own) {
        wanted.push_back(*own);
    }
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

bool every_page_rendered(const preflight::CoverageTable& table) {
    return std::all_of(table.pages.begin(), table.pages.end(),
                       [](const preflight::CoverageRow& row) { return row.error.empty(); });
}

Renders renders(CommandContext& context, const std::string& canonical_path,
                const FoundReport& found, const Wanted& wanted) {
    const std::size_t pages = found.report->pages.size();
    const auto failed = [&](const std::string& for_check, const std::string& for_coverage) {
        return Renders{wanted.settings ? every_page_failed(wanted.dpi, pages, for_check) : nullptr,
                       std::unexpected(for_coverage)};
    };
    // Only the file the report describes is rendered, so that the rules read
    // one state of it; its figures describe that state alone.
    const auto now = file_identity(canonical_path);
    if (!now) {
        return failed(now.error(), now.error());
    }
    if (!found.identity || *found.identity != *now) {
        context.reports.forget_figures(canonical_path, found.report);
        return failed(std::string(changed_for_check), std::string(changed_for_coverage));
    }
    Renders kept;
    if (wanted.settings) {
        kept.facts = context.reports.find_figures(canonical_path, found.report, wanted.dpi,
                                                  *wanted.settings);
    }
    if (wanted.coverage) {
        kept.coverage = context.reports.find_coverage(canonical_path, found.report, wanted.dpi);
    }
    const bool facts_kept = !wanted.settings || kept.facts;
    const bool coverage_kept = !wanted.coverage || *kept.coverage;
    if ((facts_kept && coverage_kept) || !wanted.render) {
        return kept;
    }
    const auto document = separations::open_separations_document(canonical_path, FinalLink::refuse);
    if (!document) {
        return failed(document.error(), document.error());
    }
    if (document->identity != *found.identity) {
        return failed(std::string(changed_for_check), std::string(changed_for_coverage));
    }
    // Every listed profile's figures and the coverage table come from this
    // one render. A profile file opened later, with settings no listed
    // profile had, renders the file again at its first check (from the
    // engine's kept plates while they last).
    const auto settings = settings_at(wanted.dpi, wanted.settings, context.profiles.listed());
    auto rendered = separations::render_for_checks(context.engine, *document, wanted.dpi, settings);
    // What has a page that failed is not kept: what made it fail (a missing
    // Ghostscript, a render that timed out on a busy machine) may have
    // passed by the next time.
    Renders result;
    const bool any_failed = !rendered.facts.empty()
                                ? !rendered.facts.front().failures.empty()
                                : !rendered.coverage || !every_page_rendered(*rendered.coverage);
    std::vector<InkFigures> figures;
    for (std::size_t index = 0; index < settings.size(); ++index) {
        figures.push_back(
            {wanted.dpi, settings[index],
             std::make_shared<const preflight::RenderedFacts>(std::move(rendered.facts[index]))});
    }
    if (wanted.settings) {
        result.facts = figures.front().facts;
    }
    if (rendered.coverage) {
        result.coverage =
            std::make_shared<const preflight::CoverageTable>(std::move(*rendered.coverage));
    } else {
        result.coverage = std::unexpected(std::move(rendered.coverage.error()));
    }
    if (!any_failed && result.coverage) {
        context.reports.keep_figures(canonical_path, found.report, std::move(figures));
        context.reports.keep_coverage(canonical_path, found.report, *result.coverage);
    }
    return result;
}

} // namespace

std::shared_ptr<const preflight::RenderedFacts>
rendered_facts_for_check(CommandContext& context, const std::string& canonical_path,
                         const FoundReport& found, const preflight::Profile& profile) {
    if (!preflight::needs_render(profile)) {
        return nullptr;
    }
    return renders(context, canonical_path, found,
                   {separations::check_dpi(profile), separations::ink_settings(profile), false})
        .facts;
}

ExportRenders renders_for_export(CommandContext& context, const std::string& canonical_path,
                                 const FoundReport& found, const preflight::Profile& profile) {
    std::optional<InkSettings> settings;
    if (preflight::needs_render(profile)) {
        settings = separations::ink_settings(profile);
    }
    auto got =
        renders(context, canonical_path, found, {separations::check_dpi(profile), settings, true});
    return {std::move(got.facts), std::move(got.coverage)};
}

CoverageAnswer coverage_for_report(CommandContext& context, const std::string& canonical_path,
                                   const FoundReport& found, unsigned dpi, bool render) {
    return renders(context, canonical_path, found, {dpi, std::nullopt, true, render}).coverage;
}

} // namespace veltrine::commands
