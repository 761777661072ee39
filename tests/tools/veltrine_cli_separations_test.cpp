// `veltrine-cli separations` as a terminal user meets it: a JSON line per
// page, plates written as images, the failures named, the exit statuses.
#include "cli_process.hpp"
#include "pdf_builder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace {

using veltrine::testing::CliRun;
using veltrine::testing::count_lines;
using veltrine::testing::PdfBuilder;
using veltrine::testing::read_file;
using veltrine::testing::run_cli;
using veltrine::testing::single_page_pdf;
using veltrine::testing::TempDir;

// Three 200 × 200 pt pages: half cyan at 80 %, a full 400 % square, nothing.
std::string three_pages() {
    PdfBuilder pdf;
    // Both numbers are needed before their objects can be written: each page names its parent, and
    // the parent lists the pages by number.
    const int catalog = pdf.reserve();
    const int pages = pdf.reserve();
    std::vector<int> kids;
    // The first fill covers 100 of 200 points in width, so 80 % cyan on half the page makes 40 %
    // coverage. The second puts four full inks on one square, 400 % in total, and the third page
    // has an empty stream.
    for (const char* content :
         {"0.8 0 0 0 k 0 0 100 200 re f", "1 1 1 1 k 50 50 100 100 re f", ""}) {
        const int stream = pdf.add_stream("", content);
        kids.push_back(pdf.add("<< /Type /Page /Parent " + std::to_string(pages) +
                               " 0 R /MediaBox [0 0 200 200] /Contents " + std::to_string(stream) +
                               " 0 R >>"));
    }
    std::string list;
    for (const int kid : kids) {
        list += std::to_string(kid) + " 0 R ";
    }
    pdf.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
    pdf.set(pages, "<< /Type /Pages /Kids [" + list + "] /Count 3 >>");
    return pdf.build(catalog);
}

std::vector<nlohmann::json> lines(const std::string& out) {
    std::vector<nlohmann::json> parsed;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) {
        // parse throws on a line that is not JSON, a blank one included, so stray text on standard
        // output fails the test that called this.
        parsed.push_back(nlohmann::json::parse(line));
    }
    return parsed;
}

class VeltrineCliSeparations : public ::testing::Test {
protected:
    // The arguments are taken by value so that the command can be put in front without changing
    // the caller's list.
    CliRun run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "separations");
        return run_cli(arguments, dir_.path());
    }
    TempDir dir_;
};

TEST_F(VeltrineCliSeparations, PrintsOneLinePerPageWithTheFigures) {
    const auto file = dir_.write("job.pdf", three_pages());
    // At 72 dpi one point is one pixel, so the figures can be worked out from the page contents by
    // hand.
    const CliRun result = run({"--dpi", "72", file.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const auto pages = lines(result.out);
    ASSERT_EQ(pages.size(), 3U);
    EXPECT_EQ(pages[0]["file"], file.string());
    EXPECT_EQ(pages[0]["page"], 1);
    EXPECT_EQ(pages[0]["dpi"], 72);
    // The pages give a MediaBox and nothing else; in PDF the CropBox then defaults to it.
    EXPECT_EQ(pages[0]["box"]["name"], "CropBox");
    EXPECT_EQ(pages[0]["colour_profile"], "Ghostscript default CMYK (default_cmyk.icc)");
    EXPECT_EQ(pages[0]["plates"][0]["name"], "Cyan");
    EXPECT_EQ(pages[0]["plates"][0]["kind"], "process");
    // The expected value is 80 % × 1/2 = 40 %, with half a point of tolerance.
    EXPECT_NEAR(pages[0]["plates"][0]["coverage_percent"].get<double>(), 40.0, 0.5);
    EXPECT_EQ(pages[1]["total_ink"]["max_percent"], 400);
    // Without --profile the limit is 300 %, so the 400 % square exceeds it and, being one
    // connected area, counts as one region.
    EXPECT_EQ(pages[1]["total_ink"]["limit_percent"], 300);
    EXPECT_EQ(pages[1]["total_ink"]["over_limit_regions"].size(), 1U);
    EXPECT_EQ(pages[2]["total_ink"]["max_percent"], 0);
}

TEST_F(VeltrineCliSeparations, PagesAndProfileChooseWhatIsRenderedAndTheLimit) {
    const auto file = dir_.write("job.pdf", three_pages());
    // A profile can be a file as well as a built-in name, and its 240 % has to replace the limit
    // of 300 % seen without one.
    const auto profile =
        dir_.write("news.json", R"({"name": "news", "title": "Newsprint", "output": "cmyk",
                         "rules": {"total_ink_coverage": {"max_percent": 240}}})");
    const CliRun result =
        run({"--dpi", "36", "--pages", "2-", "--profile", profile.string(), file.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    const auto pages = lines(result.out);
    ASSERT_EQ(pages.size(), 2U);
    // "2-" has no upper end and runs to the last page. Pages keep their number in the document, so
    // the first line printed is for page 2.
    EXPECT_EQ(pages[0]["page"], 2);
    EXPECT_EQ(pages[0]["total_ink"]["limit_percent"], 240);
    EXPECT_EQ(pages[1]["page"], 3);
}

TEST_F(VeltrineCliSeparations, PlatesAreWrittenAsGreyscaleImages) {
    const auto file = dir_.write("job.pdf", three_pages());
    const auto folder = dir_.path() / "plates";
    // The folder has to be there before the run, since --plates refuses one that does not exist.
    std::filesystem::create_directory(folder);
    const CliRun result =
        run({"--dpi", "36", "--pages", "1", "--plates", folder.string(), file.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    for (const char* plate : {"Cyan", "Magenta", "Yellow", "Black"}) {
        // An image is named after the file without its extension, the page and the plate, such as
        // job-p1-Cyan.pgm.
        const std::string image = read_file(folder / ("job-p1-" + std::string(plate) + ".pgm"));
        // At 36 dpi a side of 200 points gives 200 × 36 / 72 = 100 pixels. This header takes 15
        // bytes and each pixel one more, 10,015 in all.
        ASSERT_TRUE(image.starts_with("P5\n100 100\n255\n")) << plate;
        EXPECT_EQ(image.size(), std::string("P5\n100 100\n255\n").size() + 100U * 100U) << plate;
    }
    const std::string cyan = read_file(folder / "job-p1-Cyan.pgm");
    const std::size_t pixels = cyan.size() - 100U * 100U;
    // Ink is dark: 80 % cyan on the left half, paper white on the right.
    EXPECT_EQ(static_cast<unsigned char>(cyan[pixels + 50 * 100 + 10]), 51);
    EXPECT_EQ(static_cast<unsigned char>(cyan[pixels + 50 * 100 + 90]), 255);
}

TEST_F(VeltrineCliSeparations, FailuresAreNamedAndTheOtherPagesStillPrinted) {
    const auto good = dir_.write("good.pdf", three_pages());
    const auto broken = dir_.write("broken.pdf", "just some notes\n");
    // The broken file comes first, so the three lines from the good one show that the run went on
    // after the failure.
    const CliRun result = run({"--dpi", "36", broken.string(), good.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(count_lines(result.out), 3U);
    EXPECT_TRUE(result.err.starts_with(broken.string() + ": This file could not be read as a PDF"))
        << result.err;
}

TEST_F(VeltrineCliSeparations, UsageErrors) {
    const auto file = dir_.write("job.pdf", three_pages());
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    // Some rows hold just the start of the message, so the check below compares beginnings. The
    // first row runs `separations` with no argument at all.
    const Case cases[] = {
        {{}, "usage: veltrine-cli"},
        {{"--dpi", "5000", file.string()},
         "veltrine-cli separations: --dpi takes a whole number from 18 to 1200, not \"5000\"."},
        {{"--pages", "3-1", file.string()},
         "veltrine-cli separations: --pages has the range \"3-1\", which holds no page."},
        {{"--pages", "x", file.string()}, "veltrine-cli separations: --pages takes page numbers"},
        {{"--plates", (dir_.path() / "none").string(), file.string()},
         "veltrine-cli separations: --plates needs an existing folder"},
        {{"--profile", "no-such-profile", file.string()}, "veltrine-cli separations: "},
    };
    for (const auto& c : cases) {
        const CliRun result = run(c.arguments);
        EXPECT_EQ(result.status, 2) << c.error;
        EXPECT_TRUE(result.err.starts_with(c.error)) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

} // namespace
