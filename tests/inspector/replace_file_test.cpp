// Replacing a whole file: the new contents or none, with the right
// permissions, and nothing left beside it.
#include "pdf_builder.hpp"

#include <veltrine/support/new_file.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace veltrine {
namespace {

using testing::TempDir;

// Binary mode keeps the bytes as they are on disk, so the comparison is exact. A file that cannot
// be opened gives an empty string, the same as an empty file.
std::string contents_of(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The mask drops the file type bits and keeps the permission, set-id and sticky bits. If stat
// fails, the expectation is recorded and the zeroed struct makes the result 0.
mode_t mode_of(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

TEST(ReplaceFile, WritesTheWholeFileWithTheModeOfTheOneItReplaces) {
    TempDir dir;
    const auto existing = dir.write("settings.json", "{\"old\":true}");
    std::filesystem::permissions(existing, std::filesystem::perms(0640));
    const auto fresh = dir.path() / "fresh.json";

    ASSERT_TRUE(replace_file(existing.string(), "{}").has_value());
    ASSERT_TRUE(replace_file(fresh.string(), "[]").has_value());

    EXPECT_EQ(contents_of(existing), "{}");
    EXPECT_EQ(mode_of(existing), 0640U);
    EXPECT_EQ(contents_of(fresh), "[]");
    EXPECT_EQ(mode_of(fresh), new_file_mode());
    // The two entries are settings.json and fresh.json, so a temporary file left beside them would
    // make three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(ReplaceFile, AFolderThatCannotTakeItLeavesNothingBehind) {
    TempDir dir;
    const auto missing = replace_file((dir.path() / "gone" / "settings.json").string(), "{}");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");

    const auto target = dir.write("settings.json", "kept");
    std::filesystem::create_directory(dir.path() / "settings.json.folder");
    // Here the parent folder exists but the path itself names a directory, so this failure comes
    // from a different cause than the missing parent above.
    const auto over_folder = replace_file((dir.path() / "settings.json.folder").string(), "{}");
    ASSERT_FALSE(over_folder.has_value());
    EXPECT_EQ(contents_of(target), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

} // namespace
} // namespace veltrine
