// The commands the page may invoke: name + JSON arguments -> a JSON value,
// raw bytes or one error text. Knows nothing of GTK, WebKit or HTTP.
#pragma once

#include <veltrine/commands/blocking_pool.hpp>
#include <veltrine/commands/dialogs.hpp>
#include <veltrine/commands/reply.hpp>
#include <veltrine/file_access/file_access.hpp>
#include <veltrine/separations/separations_engine.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace veltrine::commands {

class CommandTable {
public:
    // The table keeps the reports of the PDFs it inspected and remembers the
    // chosen print profile in the settings file (settings_file_location()
    // outside tests; an empty path remembers nothing). Its one separations
    // engine renders every page its commands ask for; tests give it other
    // options.
    CommandTable(file_access::FileAccess& access, Dialogs& dialogs, BlockingPool& pool,
                 std::filesystem::path settings_file,
                 separations::EngineOptions engine_options = {});
    CommandTable(const CommandTable&) = delete;
    CommandTable& operator=(const CommandTable&) = delete;
    ~CommandTable();

    // True for the table's command names, compared byte for byte.
    static bool is_command(std::string_view name);
    // The table's command names, in its order.
    static std::vector<std::string_view> names();

    // Runs a command. Answers false, without answering the responder, for a
    // name that is no command. Otherwise the responder is answered exactly
    // once, from a worker: no command touches the file system on the
    // caller's thread.
    // `arguments` is the JSON text of an object; an empty text counts as {}.
    bool dispatch(std::string_view name, std::string_view arguments, Responder respond);

private:
    file_access::FileAccess& access_;
    Dialogs& dialogs_;
    BlockingPool& pool_;
    struct State;
    std::unique_ptr<State> state_;
};

// The payload of the drop event: {"Ok":[paths...]} or {"Err":"text"}.
std::string drop_event_payload(file_access::FileAccess& access,
                               const std::vector<std::string>& dropped_paths);
// The drop event's payload for a drop that could not be handled at all.
std::string drop_event_error_payload(const std::string& error);

} // namespace veltrine::commands
