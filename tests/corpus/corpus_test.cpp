// Every real-world PDF kept in the repository, and of the larger shared corpus
// when it is beside the repository, is inspected: each gives a report or one
// error text, and the reports hold together.
#include <veltrine/inspector/inspect_pdf_file.hpp>
#include <veltrine/inspector/report_json.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace veltrine::inspector {
namespace {

std::vector<std::filesystem::path> pdf_files_under(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> files;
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

void expect_reports_or_error_texts(const std::vector<std::filesystem::path>& files) {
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

struct FactCase {
    const char* file; // under the repository's test PDFs
    void (*check)(const DocumentInspection& report);
};

TEST(Corpus, RealFilesShowTheFactsAPrintCheckReads) {
    const FactCase cases[] = {
        {"verapdf/PDF_A-1b/6.2 Graphics/6.2.3.4 Separation and DeviceN colour spaces/"
         "veraPDF test suite 6-2-3-4-t01-pass-b.pdf",
         [](const DocumentInspection& report) {
             // A Separation whose tint transform is a calculator program.
             ASSERT_EQ(report.spot_inks.size(), 1U);
             EXPECT_EQ(report.spot_inks[0].name, "Custom");
             ASSERT_TRUE(report.spot_inks[0].alternate);
             EXPECT_EQ(report.spot_inks[0].alternate->space, "CMYK");
             EXPECT_EQ(report.spot_inks[0].alternate->components,
                       (std::vector<double>{0, 0, 1, 0}));
         }},
        {"verapdf/PDF_A-1b/6.1 File structure/6.1.12 Implementation limits/"
         "veraPDF test suite 6-1-12-t09-fail-a.pdf",
         [](const DocumentInspection& report) {
             // DeviceN colorants, each given its own alternate.
             ASSERT_EQ(report.spot_inks.size(), 9U);
             for (const auto& ink : report.spot_inks) {
                 EXPECT_EQ(ink.kind, "DeviceN");
                 ASSERT_TRUE(ink.alternate) << ink.name;
                 EXPECT_EQ(ink.alternate->space, "RGB");
             }
         }},
        {"py-pdf-samples/inline-image.pdf",
         [](const DocumentInspection& report) {
             ASSERT_EQ(report.images.size(), 1U);
             const ImageResource& image = report.images[0];
             EXPECT_TRUE(image.inline_image);
             EXPECT_EQ(image.name, "Inline image 1");
             EXPECT_EQ(image.width_px, 16);
             EXPECT_EQ(image.height_px, 16);
             EXPECT_EQ(image.color_space, "DeviceRGB");
             EXPECT_EQ(image.bits_per_component, 8);
             EXPECT_EQ(image.bbox, (PdfBox{100, 100, 100, 100}));
         }},
        {"py-pdf-samples/imagemagick-CCITTFaxDecode.pdf",
         [](const DocumentInspection& report) {
             ASSERT_FALSE(report.images.empty());
             EXPECT_EQ(report.images[0].bits_per_component, 1);
             EXPECT_FALSE(report.images[0].image_mask);
         }},
        {"py-pdf-samples/annotated_pdf.pdf",
         [](const DocumentInspection& report) {
             // Its Text, Highlight and Ink annotations have the Print flag
             // but no appearance: a viewer draws them, a press prints nothing.
             EXPECT_TRUE(report.printing_annotations.empty());
             ASSERT_EQ(report.fonts.size(), 1U);
             EXPECT_EQ(report.fonts[0].subtype, "Type1");
         }},
        {"py-pdf-samples/libreoffice-form.pdf",
         [](const DocumentInspection& report) {
             EXPECT_EQ(report.printing_annotations.size(), 9U);
             for (const auto& annotation : report.printing_annotations) {
                 EXPECT_EQ(annotation.kind, "Widget");
             }
             for (const auto& font : report.fonts) {
                 EXPECT_EQ(font.subtype, "TrueType") << font.name;
             }
         }},
    };
    for (const auto& sample : cases) {
        SCOPED_TRACE(sample.file);
        const auto report = inspect_pdf_file(
            (std::filesystem::path(VELTRINE_TEST_PDFS_DIR) / sample.file).string());
        ASSERT_TRUE(report) << report.error();
        sample.check(*report);
    }
}

TEST(Corpus, EveryFileInTheRepositoryGivesAReportOrAnErrorText) {
    const auto files = pdf_files_under(VELTRINE_TEST_PDFS_DIR);
    ASSERT_GE(files.size(), 50U) << "test PDFs missing from " << VELTRINE_TEST_PDFS_DIR;
    expect_reports_or_error_texts(files);
}

TEST(Corpus, EveryFileOfTheSharedCorpusGivesAReportOrAnErrorText) {
    if (!std::filesystem::is_directory(VELTRINE_CORPUS_DIR)) {
        GTEST_SKIP() << "no shared corpus at " << VELTRINE_CORPUS_DIR;
    }
    const auto files = pdf_files_under(VELTRINE_CORPUS_DIR);
    ASSERT_GT(files.size(), 100U) << "too few PDFs in " << VELTRINE_CORPUS_DIR;
    expect_reports_or_error_texts(files);
}

} // namespace
} // namespace veltrine::inspector
