#include "command_arguments.hpp"
#include "command_context.hpp"
#include "command_handlers.hpp"
#include "kept_inspection.hpp"
#include "kept_reports.hpp"
#include "pdf_bytes.hpp"
#include "profile_choices.hpp"

#include <veltrine/commands/command_table.hpp>
#include <veltrine/contract/contract.hpp>
#include <veltrine/inspector/rename_spot.hpp>
#include <veltrine/inspector/report_json.hpp>

#include <nlohmann/json.hpp>

#include <array>
#include <memory>

namespace veltrine::commands {

namespace {

using file_access::FileAccess;

FileFilter pdf_filter() {
    return {"PDF documents", {"pdf"}};
}

Reply path_list(const std::vector<std::string>& paths) {
    return Reply::json(json_text(paths));
}

// Answers a responder once, whatever happens to the job that holds it.
class Answer {
public:
    Answer(std::string command, Responder respond)
        : command_(std::move(command)), respond_(std::move(respond)) {}
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;
    ~Answer() {
        if (respond_) {
            respond_(Reply::error("The " + command_ + " command stopped unexpectedly."));
        }
    }

    void operator()(Reply reply) {
        if (respond_) {
            Responder respond = std::move(respond_);
            respond_ = nullptr;
            respond(std::move(reply));
        }
    }

private:
    std::string command_;
    Responder respond_;
};

Reply choose_pdfs(FileAccess& access, Dialogs& dialogs) {
    const auto chosen = dialogs.open_files(pdf_filter());
    if (!chosen) {
        return Reply::json("null");
    }
    std::vector<std::string> paths;
    for (const auto& entry : *chosen) {
        if (!entry.path) {
            return Reply::error(std::string(not_a_local_file));
        }
        paths.push_back(*entry.path);
    }
    auto granted = access.register_files(paths);
    return granted ? path_list(*granted) : Reply::error(granted.error());
}

Reply choose_folder_pdfs(FileAccess& access, Dialogs& dialogs) {
    const auto chosen = dialogs.pick_folder();
    if (!chosen) {
        return Reply::json("null");
    }
    if (!chosen->path) {
        return Reply::error(std::string(not_a_local_file));
    }
    auto granted = access.register_folder(*chosen->path);
    return granted ? path_list(*granted) : Reply::error(granted.error());
}

Reply choose_spot_destination(CommandContext& context, const CommandArguments& arguments) {
    const auto path = arguments.text("path");
    if (!path) {
        return Reply::error(path.error());
    }
    const auto source = context.access.require_file(*path);
    if (!source) {
        return Reply::error(source.error());
    }
    const auto [folder, proposed_name] = save_dialog_start(*source, "-edited.pdf");
    return choose_destination(context, pdf_filter(), folder, proposed_name,
                              file_access::pdf_output);
}

// The copy is kept like any inspected PDF, so that it is checked without
// being read again.
Reply rename_spot(CommandContext& context, const std::string& source, const std::string& old_name,
                  const std::string& new_name, const std::string& output_path) {
    auto copy = inspector::rename_spot_in_file(source, output_path, old_name, new_name);
    if (!copy) {
        return Reply::error(copy.error());
    }
    auto granted = context.access.register_files({copy->path});
    if (!granted) {
        return Reply::error(granted.error());
    }
    std::string json = inspector::report_to_json(copy->report);
    if (const auto canonical = context.access.require_file(granted->front())) {
        keep_report(context.reports, *canonical, std::move(copy->report), json.size());
    }
    return Reply::json(std::move(json));
}

struct CommandEntry {
    std::string_view name;
    CommandHandler handler;
};

Reply choose_pdfs_command(CommandContext& context, const CommandArguments& /*arguments*/) {
    return choose_pdfs(context.access, context.dialogs);
}

Reply choose_folder_pdfs_command(CommandContext& context, const CommandArguments& /*arguments*/) {
    return choose_folder_pdfs(context.access, context.dialogs);
}

Reply choose_spot_destination_command(CommandContext& context, const CommandArguments& arguments) {
    return choose_spot_destination(context, arguments);
}

Reply inspect_pdf_command(CommandContext& context, const CommandArguments& arguments) {
    const auto path = arguments.text("path");
    if (!path) {
        return Reply::error(path.error());
    }
    const auto granted = context.access.require_file(*path);
    return granted ? inspect_and_keep(context.reports, *granted) : Reply::error(granted.error());
}

// Many granted PDFs in one call, answered in the order asked: each with its
// report or its error. Once the answer holds enough bytes the rest are
// answered with neither, to be asked for again, so that one answer stays
// bounded however large the reports; the first file is always inspected.
Reply inspect_pdfs_command(CommandContext& context, const CommandArguments& arguments) {
    const auto paths = arguments.text_list("paths", contract::max_batch_paths);
    if (!paths) {
        return Reply::error(paths.error());
    }
    std::string body = "[";
    for (const auto& path : *paths) {
        if (body.size() > 1) {
            body += ',';
        }
        body += R"({"path":)" + json_text(path);
        if (body.size() >= contract::max_batch_answer_bytes) {
            body += R"(,"report":null,"error":null})";
            continue;
        }
        const auto granted = context.access.require_file(path);
        auto reply =
            granted ? inspect_and_keep(context.reports, *granted) : Reply::error(granted.error());
        if (reply.kind == Reply::Kind::json) {
            body += R"(,"report":)" + reply.body + R"(,"error":null})";
        } else {
            body += R"(,"report":null,"error":)" + json_text(reply.body) + "}";
        }
    }
    body += ']';
    return Reply::json(std::move(body));
}

Reply pdf_file_size_command(CommandContext& context, const CommandArguments& arguments) {
    const auto path = arguments.text("path");
    return path ? pdf_file_size(context.access, *path) : Reply::error(path.error());
}

Reply read_pdf_range_command(CommandContext& context, const CommandArguments& arguments) {
    const auto path = arguments.text("path");
    const auto begin = path ? arguments.u64("begin") : std::unexpected(path.error());
    const auto end = begin ? arguments.u64("end") : std::unexpected(begin.error());
    if (!end) {
        return Reply::error(end.error());
    }
    return read_pdf_range(context.access, *path, *begin, *end);
}

Reply rename_spot_command(CommandContext& context, const CommandArguments& arguments) {
    const auto path = arguments.text("path");
    const auto source = path ? arguments.text("source") : std::unexpected(path.error());
    const auto target = source ? arguments.text("target") : std::unexpected(source.error());
    const auto destination =
        target ? arguments.text("destination") : std::unexpected(target.error());
    if (!destination) {
        return Reply::error(destination.error());
    }
    const auto granted = context.access.require_file(*path);
    if (!granted) {
        return Reply::error(granted.error());
    }
    // Checks the output path and uses up its grant, whatever comes of the
    // rename itself.
    const auto output = context.access.take_destination(*destination);
    if (!output) {
        return Reply::error(output.error());
    }
    return rename_spot(context, *granted, *source, *target, *output);
}

// The names are the contract's (contract/commands.json); a test holds them
// to it.
constexpr std::array<CommandEntry, 20> command_entries{{
    {"choose_pdfs", choose_pdfs_command},
    {"choose_folder_pdfs", choose_folder_pdfs_command},
    {"choose_spot_destination", choose_spot_destination_command},
    {"inspect_pdf", inspect_pdf_command},
    {"inspect_pdfs", inspect_pdfs_command},
    {"pdf_file_size", pdf_file_size_command},
    {"read_pdf_range", read_pdf_range_command},
    {"rename_spot", rename_spot_command},
    {"preflight_profiles", preflight_profiles_command},
    {"choose_profile", choose_profile_command},
    {"select_profile", select_profile_command},
    {"check_pdfs", check_pdfs_command},
    {"choose_report_destination", choose_report_destination_command},
    {"export_report", export_report_command},
    {"render_separations", render_separations_command},
    {"read_separation_plate", read_separation_plate_command},
    {"read_packed_separation_plate", read_packed_separation_plate_command},
    {"read_packed_separation_plates", read_packed_separation_plates_command},
    {"release_separation_plates", release_separation_plates_command},
    {"separations_coverage", separations_coverage_command},
}};

const CommandEntry* find_command(std::string_view name) {
    for (const auto& entry : command_entries) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

struct CommandTable::State {
    State(std::filesystem::path settings_file, separations::EngineOptions engine_options)
        : profiles(std::move(settings_file)), engine(std::move(engine_options)) {}

    KeptReports reports;
    ProfileChoices profiles;
    separations::SeparationsEngine engine;
    PlateHandles plates;
};

CommandTable::CommandTable(file_access::FileAccess& access, Dialogs& dialogs, BlockingPool& pool,
                           std::filesystem::path settings_file,
                           separations::EngineOptions engine_options)
    : access_(access), dialogs_(dialogs), pool_(pool),
      state_(std::make_unique<State>(std::move(settings_file), std::move(engine_options))) {}

CommandTable::~CommandTable() = default;

bool CommandTable::is_command(std::string_view name) {
    return find_command(name) != nullptr;
}

std::vector<std::string_view> CommandTable::names() {
    std::vector<std::string_view> names;
    names.reserve(command_entries.size());
    for (const auto& entry : command_entries) {
        names.push_back(entry.name);
    }
    return names;
}

bool CommandTable::dispatch(std::string_view name, std::string_view arguments, Responder respond) {
    const CommandEntry* entry = find_command(name);
    if (entry == nullptr) {
        return false;
    }
    const std::string command(name);
    auto answer = std::make_shared<Answer>(command, std::move(respond));
    auto queued = pool_.run([this, entry, command, text = std::string(arguments), answer] {
        auto parsed = CommandArguments::parse(command, text);
        if (!parsed) {
            (*answer)(Reply::error(parsed.error()));
            return;
        }
        CommandContext context{access_,          dialogs_,       state_->reports,
                               state_->profiles, state_->engine, state_->plates};
        (*answer)(entry->handler(context, *parsed));
    });
    if (!queued) {
        (*answer)(Reply::error(queued.error()));
    }
    return true;
}

std::string drop_event_payload(file_access::FileAccess& access,
                               const std::vector<std::string>& dropped_paths) {
    auto granted = file_access::register_dropped_paths(access, dropped_paths);
    nlohmann::json payload = nlohmann::json::object();
    if (granted) {
        payload["Ok"] = *granted;
    } else {
        payload["Err"] = granted.error();
    }
    return json_text(payload);
}

std::string drop_event_error_payload(const std::string& error) {
    return json_text({{"Err", error}});
}

} // namespace veltrine::commands
