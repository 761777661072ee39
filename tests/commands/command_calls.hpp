// Calling the command table from a test: one command and its reply, a file
// written and granted, an error reply compared.
#pragma once

#include "pdf_builder.hpp"

#include <veltrine/commands/command_table.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <future>
#include <string>
#include <string_view>
#include <vector>

namespace veltrine::testing {

// A one-page PDF painting with the spot ink Gold (a CMYK alternate), for the
// renaming commands.
inline std::string gold_spot_pdf() {
    return single_page_pdf("/MediaBox [0 0 10 10] /Resources << /ColorSpace << /CS0 "
                           "[/Separation /Gold /DeviceCMYK << /FunctionType 2 /C1 [0 0 1 0] "
                           "/N 1 >>] >> >>",
                           "/CS0 cs 1 scn 0 0 5 5 re f");
}

// Runs one command and waits for its reply.
inline commands::Reply call_command(commands::CommandTable& table, std::string_view name,
                                    const nlohmann::json& arguments = nlohmann::json::object()) {
    std::promise<commands::Reply> promise;
    auto future = promise.get_future();
    const bool handled = table.dispatch(name, arguments.dump(), [&promise](commands::Reply reply) {
        promise.set_value(std::move(reply));
    });
    EXPECT_TRUE(handled) << name;
    return future.get();
}

// Inspects the paths as one batch of the core's and takes every answer, in
// the order they came.
inline std::vector<nlohmann::json> inspect_as_batch(commands::CommandTable& table,
                                                    const std::vector<std::string>& paths) {
    const auto started = call_command(table, "start_inspection", {{"paths", paths}});
    EXPECT_EQ(started.kind, commands::Reply::Kind::json) << started.body;
    if (started.kind != commands::Reply::Kind::json) {
        return {};
    }
    const auto batch = nlohmann::json::parse(started.body)["batch"];
    std::vector<nlohmann::json> answers;
    for (bool finished = false; !finished;) {
        const auto taken = call_command(table, "inspection_answers", {{"batch", batch}});
        EXPECT_EQ(taken.kind, commands::Reply::Kind::json) << taken.body;
        if (taken.kind != commands::Reply::Kind::json) {
            break;
        }
        const auto json = nlohmann::json::parse(taken.body);
        for (const auto& answer : json["answers"]) {
            answers.push_back(answer);
        }
        finished = json["finished"];
    }
    return answers;
}

inline void expect_error(const commands::Reply& reply, const std::string& text) {
    EXPECT_EQ(reply.kind, commands::Reply::Kind::error) << reply.body;
    EXPECT_EQ(reply.body, text);
}

// Writes a file into the folder and grants it; answers its granted path.
inline std::string grant_file(TempDir& dir, file_access::FileAccess& access,
                              const std::string& name, const std::string& bytes) {
    const auto path = dir.write(name, bytes).string();
    auto granted = access.register_files({path});
    EXPECT_TRUE(granted) << (granted ? "" : granted.error());
    return granted ? granted->front() : path;
}

} // namespace veltrine::testing
