#include "check_rendering.hpp"
#include "command_handlers.hpp"
#include "pack_bits.hpp"
#include "packed_plates.hpp"

#include <veltrine/preflight/coverage_table.hpp>
#include <veltrine/separations/check_facts.hpp>
#include <veltrine/separations/separations_json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace veltrine::commands {

namespace {

// A resolution the engine checks: one past the range stays past it, however
// large the number asked for.
unsigned resolution(std::uint64_t dpi) {
    return static_cast<unsigned>(std::min<std::uint64_t>(dpi, separations::max_dpi + 1));
}

// The granted file opened for rendering: what every render of it reads,
// whatever takes its name later.
std::expected<separations::SeparationsDocument, std::string> open_granted(CommandContext& context,
                                                                          const std::string& path) {
    const auto granted = context.access.require_file(path);
    if (!granted) {
        return std::unexpected(granted.error());
    }
    return separations::open_separations_document(*granted, FinalLink::refuse);
}

// In PDF points to a hundredth, as the figures give them.
std::string rect_json(const separations::PointRect& rect) {
    const auto hundredths = [](double value) { return std::round(value * 100.0) / 100.0; };
    return json_text({{"x", hundredths(rect.x)},
                      {"y", hundredths(rect.y)},
                      {"width", hundredths(rect.width)},
                      {"height", hundredths(rect.height)}});
}

} // namespace

Reply render_separations_command(CommandContext& context, const CommandArguments& arguments) {
    const auto path = arguments.text("path");
    const auto page = path ? arguments.u64("page") : std::unexpected(path.error());
    const auto dpi = page ? arguments.u64("dpi") : std::unexpected(page.error());
    const auto id = dpi ? arguments.text_or_null("profile") : std::unexpected(dpi.error());
    if (!id) {
        return Reply::error(id.error());
    }
    const auto& named = *id;
    const auto profile = named ? context.profiles.find(*named) : context.profiles.chosen();
    if (!profile) {
        return Reply::error(profile.error());
    }
    const auto document = open_granted(context, *path);
    if (!document) {
        return Reply::error(document.error());
    }
    const auto rendered = context.engine.page(*document, *page, resolution(*dpi),
                                              separations::ink_settings(*profile));
    if (!rendered) {
        return Reply::error(rendered.error());
    }
    const auto& plates = *rendered->plates;
    const auto handle = context.plates.keep(rendered->plates, pack_plates_ahead);
    if (!handle) {
        return Reply::error("The plates of page " + std::to_string(*page) + " at " +
                            std::to_string(*dpi) +
                            " dpi take more memory than is kept for showing them; choose a "
                            "lower resolution.");
    }
    const auto& geometry = document->pages[*page - 1];
    return Reply::json(
        R"({"handle":)" + json_text(*handle) + R"(,"width":)" + std::to_string(plates.width) +
        R"(,"height":)" + std::to_string(plates.height) + R"(,"rendered":)" +
        rect_json(geometry.rendered) + R"(,"rotation":)" + std::to_string(geometry.rotation) +
        R"(,"separations":)" + separations::separations_to_json(*path, *rendered) + "}");
}

namespace {

// The plates of the handle and the index asked for, or the error reply.
std::expected<std::pair<SharedPlates, std::size_t>, Reply>
asked_plate(CommandContext& context, const CommandArguments& arguments) {
    const auto handle = arguments.text("handle");
    const auto index = handle ? arguments.u64("plate") : std::unexpected(handle.error());
    if (!index) {
        return std::unexpected(Reply::error(index.error()));
    }
    auto plates = context.plates.find(*handle);
    if (!plates) {
        return std::unexpected(Reply::error(plates.error()));
    }
    const std::size_t count = (*plates)->plates.size();
    if (*index >= count) {
        return std::unexpected(Reply::error("The render has no plate " + std::to_string(*index) +
                                            "; it has " + std::to_string(count) +
                                            " plates, numbered from 0."));
    }
    return std::pair{std::move(*plates), static_cast<std::size_t>(*index)};
}

} // namespace

Reply read_separation_plate_command(CommandContext& context, const CommandArguments& arguments) {
    const auto asked = asked_plate(context, arguments);
    if (!asked) {
        return asked.error();
    }
    const auto film = asked->first->plates[asked->second].film;
    std::string ink(film.size(), '\0');
    std::transform(film.begin(), film.end(), ink.begin(),
                   [](std::uint8_t paper) { return static_cast<char>(paper ^ film_to_ink); });
    return Reply::bytes(std::move(ink));
}

Reply read_packed_separation_plate_command(CommandContext& context,
                                           const CommandArguments& arguments) {
    const auto asked = asked_plate(context, arguments);
    if (!asked) {
        return asked.error();
    }
    return Reply::bytes(pack_bits(asked->first->plates[asked->second].film, film_to_ink));
}

Reply read_packed_separation_plates_command(CommandContext& context,
                                            const CommandArguments& arguments) {
    const auto handle = arguments.text("handle");
    if (!handle) {
        return Reply::error(handle.error());
    }
    auto kept = context.plates.take_packed(*handle);
    if (!kept) {
        return Reply::error(kept.error());
    }
    return Reply::bytes(kept->packed.valid() ? kept->packed.get() : pack_plates(*kept->plates));
}

Reply release_separation_plates_command(CommandContext& context,
                                        const CommandArguments& arguments) {
    const auto handle = arguments.text("handle");
    if (!handle) {
        return Reply::error(handle.error());
    }
    context.plates.release(*handle);
    return Reply::json("null");
}

Reply separations_coverage_command(CommandContext& context, const CommandArguments& arguments) {
    const auto path = arguments.text("path");
    const auto dpi = path ? arguments.u64_or_null("dpi") : std::unexpected(path.error());
    const auto render = dpi ? arguments.boolean("render") : std::unexpected(dpi.error());
    if (!render) {
        return Reply::error(render.error());
    }
    const auto granted = context.access.require_file(*path);
    if (!granted) {
        return Reply::error(granted.error());
    }
    // Without a resolution, the one the chosen profile's check renders at, so
    // that the table comes from the check's render.
    const auto& asked = *dpi;
    const unsigned resolved =
        asked.has_value() ? resolution(*asked) : separations::check_dpi(context.profiles.chosen());
    if (const auto refused = separations::resolution_refused(resolved)) {
        return Reply::error(*refused);
    }
    CoverageAnswer table{nullptr};
    if (auto kept = context.reports.find_kept(*granted)) {
        const FoundReport found{std::move(kept->report), kept->identity, false, {}};
        table = coverage_for_report(context, *granted, found, resolved, *render);
    } else if (*render) {
        const auto document = separations::open_separations_document(*granted, FinalLink::refuse);
        if (!document) {
            return Reply::error(document.error());
        }
        auto rendered = separations::render_for_checks(context.engine, *document, resolved, {});
        if (!rendered.coverage) {
            return Reply::error(rendered.coverage.error());
        }
        table = std::make_shared<const preflight::CoverageTable>(std::move(*rendered.coverage));
    }
    if (!table) {
        return Reply::error(table.error());
    }
    return Reply::json(*table ? preflight::coverage_table_json(**table, *path) : "null");
}

} // namespace veltrine::commands
