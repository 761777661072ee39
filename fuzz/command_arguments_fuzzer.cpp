// The command table's argument decoding: a command name, a line feed, then
// the JSON arguments, dispatched against a registry that grants nothing and
// dialogs that are always cancelled.
#include "cancelled_dialogs.hpp"
#include "fuzz_support.hpp"

#include <veltrine/commands/command_table.hpp>
#include <veltrine/commands/http_reply.hpp>
#include <veltrine/support/utf8.hpp>

#include <future>

namespace {

using namespace veltrine::commands;

using veltrine::testing::CancelledDialogs;

struct Table {
    veltrine::file_access::FileAccess access;
    CancelledDialogs dialogs;
    BlockingPool pool{2};
    // No settings file: a profile chosen by the input is not remembered.
    CommandTable table{access, dialogs, pool, {}};
};

} // namespace

// libFuzzer calls this entry point by its fixed name.
// NOLINTNEXTLINE(readability-identifier-naming)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using veltrine::fuzz::require;
    static Table commands;
    const auto input = veltrine::fuzz::bytes_of(data, size);
    const std::size_t line_end = input.find('\n');
    const auto name = input.substr(0, line_end);
    const auto arguments =
        line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);

    std::promise<Reply> promise;
    auto future = promise.get_future();
    const bool known = commands.table.dispatch(
        name, arguments, [&promise](Reply reply) { promise.set_value(std::move(reply)); });
    require(known == CommandTable::is_command(name), "dispatch knows the command names");
    if (!known) {
        return 0;
    }
    const Reply reply = future.get();
    if (reply.kind == Reply::Kind::error) {
        require(!reply.body.empty(), "an error has a text");
        require(veltrine::is_valid_utf8(reply.body), "error texts are UTF-8");
    } else {
        require(reply.kind == Reply::Kind::json, "nothing granted, no bytes served");
        require(veltrine::is_valid_utf8(reply.body), "JSON replies are UTF-8");
    }
    // What the page receives: an error is a 400 whose body is its text as a
    // JSON string, anything else a 200 with the body untouched.
    const bool failed = reply.kind == Reply::Kind::error;
    const auto sent = http_reply(reply);
    require(sent.status == (failed ? 400 : 200), "errors answer 400, results 200");
    require(sent.content_type == json_content_type, "the page receives JSON");
    require(veltrine::is_valid_utf8(sent.body), "what the page receives is UTF-8");
    require(failed || sent.body == reply.body, "results travel untouched");
    return 0;
}
