/*
 * Checks that a path is reduced to its last normal component, ignoring a trailing slash or dot,
 * with Document.pdf when there is none.
 */
#include "file_name.hpp"

#include <gtest/gtest.h>

namespace veltrine::inspector {
namespace {

TEST(DisplayFileName, LastNormalComponentOrDefault) {
    // A lone E9 byte is invalid UTF-8 and becomes U+FFFD, encoded as EF BF BD.
    const std::pair<const char*, const char*> cases[] = {
        {"/jobs/Job 12.pdf", "Job 12.pdf"},
        {"Job 12.pdf", "Job 12.pdf"},
        {"/jobs/a.pdf/", "a.pdf"},
        {"/jobs/a.pdf/.", "a.pdf"},
        {"/jobs/..", "Document.pdf"},
        {"..", "Document.pdf"},
        {"/", "Document.pdf"},
        {"", "Document.pdf"},
        {"/jobs/Caf\xE9.pdf", "Caf\xEF\xBF\xBD.pdf"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(display_file_name(path), expected) << path;
    }
}

} // namespace
} // namespace veltrine::inspector
