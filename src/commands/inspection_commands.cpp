// The batch of inspections the core runs on its own: started with the
// whole list, its answers taken as they come, stopped at the user's word.
#include "command_handlers.hpp"
#include "kept_inspection.hpp"

#include <veltrine/contract/contract.hpp>

#include <chrono>

namespace veltrine::commands {
namespace {

// How long one inspection_answers waits for an answer before it answers with
// none: short enough for a page to notice a core that went away.
constexpr std::chrono::milliseconds answer_wait{1000};
// At most ten answers a second: each costs the page a round trip, while the
// list and the progress still move smoothly to the eye.
constexpr std::chrono::milliseconds answer_pace{100};

} // namespace

Reply start_inspection_command(CommandContext& context, const CommandArguments& arguments) {
    auto paths = arguments.text_list("paths", contract::max_inspection_paths);
    if (!paths) {
        return Reply::error(paths.error());
    }
    // The grant is checked for each file in its turn: a file the user never
    // chose fails alone, as it would on its own.
    auto inspect = [&access = context.access, &reports = context.reports](const std::string& path) {
        const auto granted = access.require_file(path);
        return granted ? inspect_and_keep(reports, *granted) : Reply::error(granted.error());
    };
    const auto batch = context.batches.start(std::move(*paths), std::move(inspect));
    if (!batch) {
        return Reply::error(batch.error());
    }
    return Reply::json(R"({"batch":)" + std::to_string(*batch) + "}");
}

Reply inspection_answers_command(CommandContext& context, const CommandArguments& arguments) {
    const auto batch = arguments.u64("batch");
    if (!batch) {
        return Reply::error(batch.error());
    }
    auto answers =
        context.batches.take(*batch, answer_wait, answer_pace, contract::max_answers_bytes);
    return answers ? Reply::json(std::move(*answers)) : Reply::error(answers.error());
}

Reply stop_inspection_command(CommandContext& context, const CommandArguments& arguments) {
    const auto batch = arguments.u64("batch");
    if (!batch) {
        return Reply::error(batch.error());
    }
    const auto stopped = context.batches.stop(*batch);
    return stopped ? Reply::json("null") : Reply::error(stopped.error());
}

} // namespace veltrine::commands
