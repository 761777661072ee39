// Files and folders handed to the app from outside: each taken as a dialog
// takes it, the others refused with the dialog's messages, the rest still
// opened.
#include "pdf_builder.hpp"

#include <veltrine/commands/opened_paths.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace veltrine::commands {
namespace {

using testing::TempDir;

// Sets the path alone. An entry left with its default, as in the "not a local file" case below,
// stands for an item without a path on this computer.
DialogEntry entry(const std::filesystem::path& path) {
    return {.path = path.string()};
}

TEST(OpenedPaths, FilesAndFoldersInTheOrderHandedOverEachOnce) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "folder" / "sub");
    const auto second = dir.write("b.pdf", "%PDF");
    const auto in_folder_z = dir.write("folder/z.pdf", "%PDF");
    const auto in_folder_a = dir.write("folder/sub/a.PDF", "%PDF");
    dir.write("folder/notes.txt", "x");
    const auto folder = dir.path() / "folder";
    std::filesystem::create_directory_symlink(folder, dir.path() / "link");

    file_access::FileAccess access;
    // The folder gives its PDFs in path order, sub/a.PDF before z.pdf, with the extension matched
    // in either case; notes.txt in it is passed over without an error. The z.pdf handed over by
    // itself and the link to the same folder add nothing, so four entries come to three paths.
    const auto opened = register_opened_paths(
        access, {entry(second), entry(folder), entry(in_folder_z), entry(dir.path() / "link")});
    EXPECT_EQ(opened.paths, (std::vector<std::string>{second.string(), in_folder_a.string(),
                                                      in_folder_z.string()}));
    EXPECT_TRUE(opened.errors.empty());
    // The file was reached through its folder, yet it can now be asked for by its own path.
    EXPECT_TRUE(access.require_file(in_folder_a.string()).has_value());
}

TEST(OpenedPaths, WhatCannotBeTakenGivesTheDialogsMessagesAndTheRestStillOpens) {
    TempDir dir;
    const auto pdf = dir.write("a.pdf", "%PDF");
    const auto notes = dir.write("notes.txt", "x");
    const auto empty_folder = dir.path() / "empty";
    std::filesystem::create_directory(empty_folder);
    // Where a good PDF is in the list it comes last, so a refusal that ended the work early would
    // lose it. A folder without PDFs gives neither a path nor an error, unlike a text file handed
    // over directly.
    const struct {
        const char* name;
        std::vector<DialogEntry> handed;
        std::vector<std::string> paths;
        std::vector<std::string> errors;
    } cases[] = {
        {"missing file",
         {entry(dir.path() / "gone.pdf"), entry(pdf)},
         {pdf.string()},
         {"No such file or directory (os error 2)"}},
        {"not a PDF", {entry(notes), entry(pdf)}, {pdf.string()}, {"Choose a PDF file."}},
        {"not a local file",
         {DialogEntry{}, entry(pdf)},
         {pdf.string()},
         {"The chosen item is not a file on this computer. Choose a local file."}},
        {"the same error once",
         {entry(dir.path() / "x.pdf"), entry(dir.path() / "y.pdf")},
         {},
         {"No such file or directory (os error 2)"}},
        {"a folder without PDFs", {entry(empty_folder)}, {}, {}},
        {"nothing", {}, {}, {}},
    };
    for (const auto& test : cases) {
        // A new one for each case, so files registered by one case are not known to the next.
        file_access::FileAccess access;
        const auto opened = register_opened_paths(access, test.handed);
        EXPECT_EQ(opened.paths, test.paths) << test.name;
        EXPECT_EQ(opened.errors, test.errors) << test.name;
    }
}

TEST(OpenedPaths, PayloadNamesThePathsAndTheErrors) {
    const auto payload = nlohmann::json::parse(
        opened_paths_payload({.paths = {"/d/a.pdf"}, .errors = {"Choose a PDF file."}}));
    EXPECT_EQ(payload,
              (nlohmann::json{{"paths", {"/d/a.pdf"}}, {"errors", {"Choose a PDF file."}}}));
    // Empty lists must be written as [] and not as null or left out.
    EXPECT_EQ(
        nlohmann::json::parse(opened_paths_payload({})),
        (nlohmann::json{{"paths", nlohmann::json::array()}, {"errors", nlohmann::json::array()}}));
}

} // namespace
} // namespace veltrine::commands
