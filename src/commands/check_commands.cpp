#include "check_rendering.hpp"
#include "command_handlers.hpp"
#include "each_index.hpp"
#include "kept_inspection.hpp"

#include <veltrine/contract/contract.hpp>
#include <veltrine/preflight/check_output.hpp>
#include <veltrine/preflight/check_report.hpp>

#include <vector>

namespace veltrine::commands {

namespace {

// One entry of the answer: the file's check, or its error.
std::string check_entry(CommandContext& context, const std::string& path,
                        const preflight::Profile& profile) {
    std::string entry = R"({"path":)" + json_text(path);
    const auto granted = context.access.require_file(path);
    const auto found =
        granted ? kept_or_inspected(context.reports, *granted) : std::unexpected(granted.error());
    if (!found) {
        return entry + R"(,"check":null,"error":)" + json_text(found.error()) + "}";
    }
    const auto rendered = rendered_facts_for_check(context, *granted, *found, profile);
    const auto result = preflight::check_report(*found->report, profile, rendered.get());
    entry += R"(,"check":)" + preflight::check_result_json(path, profile, result);
    if (found->read_again) {
        // The page's report may be of the file as it was: it takes this one,
        // which the check describes.
        entry += R"(,"report":)" + found->read_again_json;
    }
    return entry + R"(,"error":null})";
}

} // namespace

// Each file checked from its kept report: the rules read the report in
// memory, and only the check is written out. A file whose report was no
// longer kept is inspected again, and its new report goes with the check.
// A profile with a rule that needs the pages rendered reads the figures kept
// with the report, or renders the file for them. The files are checked side
// by side, one per processor, since a render waits on Ghostscript; all of it
// on workers, never on the thread that received the command.
Reply check_pdfs_command(CommandContext& context, const CommandArguments& arguments) {
    const auto paths = arguments.text_list("paths", contract::max_check_paths);
    const auto id = paths ? arguments.text("profile") : std::unexpected(paths.error());
    if (!id) {
        return Reply::error(id.error());
    }
    const auto profile = context.profiles.find(*id);
    if (!profile) {
        return Reply::error(profile.error());
    }
    std::vector<std::string> entries(paths->size());
    for_each_index(paths->size(), [&](std::size_t index) {
        entries[index] = check_entry(context, (*paths)[index], *profile);
    });
    std::string body = "[";
    for (const auto& entry : entries) {
        if (body.size() > 1) {
            body += ',';
        }
        body += entry;
    }
    body += ']';
    return Reply::json(std::move(body));
}

} // namespace veltrine::commands
