// The command table and the HTTP form of its replies, held to the contract
// the page's types are generated from.
#include <veltrine/commands/command_table.hpp>
#include <veltrine/commands/http_reply.hpp>
#include <veltrine/contract/contract.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace veltrine::commands;

TEST(Contract, CommandTableHoldsTheContractsCommands) {
    const std::vector<std::string_view> contract_names(veltrine::contract::command_names.begin(),
                                                       veltrine::contract::command_names.end());
    EXPECT_EQ(CommandTable::names(), contract_names);
    for (const auto name : contract_names) {
        EXPECT_TRUE(CommandTable::is_command(name)) << name;
    }
    for (const auto name : veltrine::contract::shell_command_names) {
        EXPECT_FALSE(CommandTable::is_command(name)) << name;
    }
}

struct HttpCase {
    const char* label;
    HttpReply reply;
    int status;
    std::string_view content_type;
    std::string body;
};

TEST(Contract, RepliesTravelOverHttpOneWay) {
    const std::vector<HttpCase> cases = {
        {"json", http_reply(Reply::json(R"({"a":1})")), 200, json_content_type, R"({"a":1})"},
        {"bytes", http_reply(Reply::bytes(std::string("%PDF\0", 5))), 200, bytes_content_type,
         std::string("%PDF\0", 5)},
        {"error", http_reply(Reply::error("Choose this PDF in Veltrine first.")), 400,
         json_content_type, R"("Choose this PDF in Veltrine first.")"},
        {"error with quotes", http_reply(Reply::error(R"(No "x".)")), 400, json_content_type,
         R"("No \"x\".")"},
        {"unknown command", unknown_command_reply("nope"), 404, json_content_type,
         R"("Unknown command: nope.")"},
        {"invalid UTF-8 in an error", http_error(403, "caf\xE9."), 403, json_content_type,
         "\"caf\xEF\xBF\xBD.\""},
    };
    for (const auto& expected : cases) {
        EXPECT_EQ(expected.reply.status, expected.status) << expected.label;
        EXPECT_EQ(expected.reply.content_type, expected.content_type) << expected.label;
        EXPECT_EQ(expected.reply.body, expected.body) << expected.label;
    }
}

} // namespace
