// veltrine-release: keys it makes and files it signs are what the updater
// accepts.
#include "pdf_builder.hpp"

#include <veltrine/updater/minisign.hpp>
#include <veltrine/updater/signed_version.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace veltrine::updater {
namespace {

using testing::read_file;

struct Run {
    int status = -1;
    std::string output;
};

Run run(const std::string& arguments) {
    Run result;
    const std::string command =
        std::string(VELTRINE_RELEASE_TOOL) + " " + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        result.output += buffer.data();
    }
    result.status = ::pclose(pipe);
    while (!result.output.empty() && result.output.back() == '\n') {
        result.output.pop_back();
    }
    return result;
}

TEST(ReleaseTool, SignsWhatTheUpdaterAccepts) {
    testing::TempDir dir;
    const auto key_file = dir.path() / "release.key";
    const auto keygen = run("keygen '" + key_file.string() + "'");
    ASSERT_EQ(keygen.status, 0);
    struct stat status {};
    ASSERT_EQ(::stat(key_file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600U);
    const auto key = read_public_key(keygen.output);
    ASSERT_TRUE(key.has_value()) << keygen.output;
    EXPECT_EQ(run("keygen '" + key_file.string() + "'").status == 0, false)
        << "an existing key is never overwritten";

    const auto program = dir.write("veltrine", "release 0.2.0");
    const auto signed_run =
        run("sign '" + key_file.string() + "' '" + program.string() + "' 0.2.0");
    ASSERT_EQ(signed_run.status, 0);
    const auto from_manifest = read_signature(signed_run.output);
    const auto from_file = read_signature(read_file(program.string() + ".minisig"));
    ASSERT_TRUE(from_manifest.has_value() && from_file.has_value());
    const auto trusted = verify_minisign(*key, *from_manifest, "release 0.2.0");
    ASSERT_TRUE(trusted.has_value()) << trusted.error();
    EXPECT_TRUE(check_signed_version(*trusted, "0.2.0").has_value()) << *trusted;
    EXPECT_FALSE(verify_minisign(*key, *from_file, "release 0.2.1").has_value());
}

} // namespace
} // namespace veltrine::updater
