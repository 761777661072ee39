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
