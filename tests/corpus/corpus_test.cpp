// Every real-world PDF of the shared corpus is inspected: each gives a report
// or one error text, and the reports hold together.
#include <veltrine/inspector/inspect_pdf_file.hpp>
#include <veltrine/inspector/report_json.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace veltrine::inspector {
namespace {

std::vector<std::filesystem::path> corpus_files() {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path root = VELTRINE_CORPUS_DIR;
    if (!std::filesystem::is_directory(root)) {
        return files;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        auto extension = entry.path().extension().string();
        std::ranges::transform(extension, extension.begin(),
                               [](unsigned char c) { return std::tolower(c); });
        if (entry.is_regular_file() && extension == ".pdf") {
            files.push_back(entry.path());
        }
    }
    std::ranges::sort(files);
    return files;
}

TEST(Corpus, EveryFileGivesAReportOrAnErrorText) {
    const auto files = corpus_files();
    ASSERT_GT(files.size(), 100U) << "corpus not found at " << VELTRINE_CORPUS_DIR;
    std::size_t reports = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const auto report = inspect_pdf_file(file.string());
        if (!report) {
            EXPECT_FALSE(report.error().empty());
            continue;
        }
        ++reports;
        EXPECT_EQ(report->file_name, file.filename().string());
        EXPECT_TRUE(report->pdf_version.starts_with("PDF "));
        for (std::size_t index = 0; index < report->pages.size(); ++index) {
            const PageInfo& page = report->pages[index];
            EXPECT_EQ(page.number, index + 1);
            EXPECT_GT(page.user_unit, 0.0);
            EXPECT_GE(page.rotation, 0);
            EXPECT_LT(page.rotation, 360);
            EXPECT_EQ(page.bleed_margins.has_value(),
                      page.trim_box.has_value() && page.bleed_box.has_value());
        }
        ASSERT_GE(report->limitations.size(), 6U);
        EXPECT_EQ(report->inspection_complete, report->limitations.size() == 6);
        const auto json = nlohmann::json::parse(report_to_json(*report));
        EXPECT_EQ(json.at("pages").size(), report->pages.size());
    }
    // Nearly all of the corpus is readable; only deliberately locked or
    // hopeless files may fail.
    EXPECT_GT(reports * 100, files.size() * 95);
}

} // namespace
} // namespace veltrine::inspector
