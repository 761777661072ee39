// Pages and conditions made to break a render: each fails with its reason,
// within its bounds, and leaves the next render unharmed.
#include "render_fixtures.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace veltrine::separations {
namespace {

using testing::page_pdf;
using testing::plate;
using testing::render_page;
using veltrine::testing::TempDir;

const std::string plain_page = "/MediaBox [0 0 200 200]";

// Form XObjects nested nine deep, each drawing the next ten times: a
// thousand million fills, minutes of work for any renderer.
std::string endless_page() {
    veltrine::testing::PdfBuilder pdf;
    // Numbers are reserved before any object is written, because the page tree refers both up to
    // the parent and down to the kids.
    const int catalog = pdf.reserve();
    const int pages = pdf.reserve();
    const int page = pdf.reserve();
    constexpr std::size_t depth = 9;
    std::vector<int> forms;
    // All forms get their numbers first, since each one names the next in its resources.
    for (std::size_t level = 0; level < depth; ++level) {
        forms.push_back(pdf.reserve());
    }
    for (std::size_t level = 0; level < depth; ++level) {
        std::string body;
        std::string resources;
        // The innermost form has nothing further to draw; it paints, and its resources stay empty.
        if (level + 1 < depth) {
            for (int copy = 0; copy < 10; ++copy) {
                // /F is looked up in each form's own resources, so the same text means a different
                // form at each level. The q and Q around it keep the graphics state balanced.
                body += "q /F Do Q ";
            }
            resources =
                "/Resources << /XObject << /F " + std::to_string(forms[level + 1]) + " 0 R >> >>";
        } else {
            body = "0.5 0 0 0 k 0 0 200 200 re f";
        }
        pdf.set_stream(forms[level],
                       "/Type /XObject /Subtype /Form /BBox [0 0 200 200] " + resources, body);
    }
    // The page draws the outermost form once; all the work comes from the nesting.
    const int contents = pdf.add_stream("", "/F Do");
    pdf.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
    pdf.set(pages, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
    pdf.set(page, "<< /Type /Page /Parent " + std::to_string(pages) +
                      " 0 R /MediaBox [0 0 200 200] /Contents " + std::to_string(contents) +
                      " 0 R /Resources << /XObject << /F " + std::to_string(forms[0]) +
                      " 0 R >> >> >>");
    return pdf.build(catalog);
}

// After each hostile case the same engine renders a plain page as ever.
void expect_next_render_fine(SeparationsEngine& engine, const TempDir& dir) {
    // Cyan at 80 % on the left half of the page makes 40 % coverage, the figure checked below.
    const auto file = dir.write("plain.pdf", page_pdf(plain_page, "0.8 0 0 0 k 0 0 100 200 re f"));
    auto document = open_separations_document(file.string(), FinalLink::follow);
    ASSERT_TRUE(document.has_value());
    // The render runs under the limits `engine` was made with, so those must leave room for a
    // plain page.
    const auto page = engine.page(*document, 1, 72, {});
    ASSERT_TRUE(page.has_value()) << page.error();
    EXPECT_NEAR(plate(*page, "Cyan")->coverage_percent, 40.0, 0.5);
}

TEST(SeparationsHostile, APageThatRendersForMinutesIsKilledAtTheTimeout) {
    TempDir dir;
    const auto file = dir.write("endless.pdf", endless_page());
    EngineOptions options;
    // Long enough for the plain page after it on a machine busy with other
    // tests; a limit of a second or two has starved it there.
    options.limits.wall_time = std::chrono::seconds(5);
    SeparationsEngine engine(options);
    auto document = testing::open_fixture(file);
    // The steady clock is not moved when the system time is set, so the measured span is real.
    const auto started = std::chrono::steady_clock::now();
    const auto page = engine.page(document, 1, 72, {});
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(page.has_value());
    EXPECT_EQ(page.error(), "Ghostscript was stopped after 5 seconds rendering page 1, the "
                            "longest a render may take.");
    // Well above the limit of 5 seconds, to allow for a busy machine, yet short enough to show
    // that the render was cut off.
    EXPECT_LT(took, std::chrono::seconds(20));
    expect_next_render_fine(engine, dir);
}

TEST(SeparationsHostile, TheProcessorTimeLimitStopsTheRenderToo) {
    TempDir dir;
    const auto file = dir.write("endless.pdf", endless_page());
    EngineOptions options;
    // Only the processor time is lowered. The message checked below names that limit, which tells
    // this stop from the one by wall time.
    options.limits.cpu_seconds = 1;
    SeparationsEngine engine(options);
    const auto page = engine.page(testing::open_fixture(file), 1, 72, {});
    ASSERT_FALSE(page.has_value());
    EXPECT_EQ(page.error(), "Ghostscript was stopped after 1 seconds of processor time on page 1, "
                            "the most a render may use.");
    expect_next_render_fine(engine, dir);
}

TEST(SeparationsHostile, TheMemoryLimitHolds) {
    TempDir dir;
    const auto file = dir.write("plain.pdf", page_pdf(plain_page, "0 0 0 1 k 0 0 200 200 re f"));
    EngineOptions options;
    // Too little for Ghostscript to start: it fails, it does not grow past it.
    options.limits.address_space_bytes = std::uint64_t{16} << 20;
    SeparationsEngine engine(options);
    const auto page = engine.page(testing::open_fixture(file), 1, 72, {});
    ASSERT_FALSE(page.has_value());
    // rfind with position 0 tests for a prefix. Only the start and the closing full stop are
    // fixed, so the reason between them may vary.
    EXPECT_EQ(page.error().rfind("Ghostscript", 0), 0U) << page.error();
    EXPECT_EQ(page.error().back(), '.');
    // The first engine keeps its 16 MiB and could not render a plain page either, so a second one
    // with default limits takes the check.
    SeparationsEngine roomy;
    expect_next_render_fine(roomy, dir);
}

TEST(SeparationsHostile, APageOverThePixelLimitIsRefusedBeforeRendering) {
    TempDir dir;
    // 14,400 pt square: 200 inches, 240,000 pixels across at 1,200 dpi.
    const auto file = dir.write("huge.pdf", page_pdf("/MediaBox [0 0 14400 14400]", ""));
    SeparationsEngine engine;
    const auto page = engine.page(testing::open_fixture(file), 1, 1200, {});
    ASSERT_FALSE(page.has_value());
    // 240,000 pixels each way are 57,600 million, far past the 40 million the message names.
    EXPECT_EQ(page.error(), "Page 1 at 1200 dpi would need more than 40 million pixels per plate, "
                            "more than a render may have; choose a lower resolution.");
}

TEST(SeparationsHostile, AFileSwappedAfterItWasOpenedIsNotRendered) {
    TempDir dir;
    const auto file = dir.write("job.pdf", page_pdf(plain_page, "0.8 0 0 0 k 0 0 100 200 re f"));
    // The document must be opened before the rename, as the test is about what an open document
    // goes on reading.
    auto document = testing::open_fixture(file);
    // Another file takes the name: the render still reads the one opened.
    const auto other = dir.write("other.pdf", page_pdf(plain_page, "0 0 0 1 k 0 0 200 200 re f"));
    // The rename replaces the directory entry; the file opened before it stays readable through
    // the open document.
    std::filesystem::rename(other, file);
    SeparationsEngine engine;
    const auto page = engine.page(document, 1, 72, {});
    ASSERT_TRUE(page.has_value()) << page.error();
    // The first file gives 40 % cyan and no black. The one that took its name would give no cyan
    // and 100 % black.
    EXPECT_NEAR(plate(*page, "Cyan")->coverage_percent, 40.0, 0.5);
    EXPECT_EQ(plate(*page, "Black")->coverage_percent, 0.0);
}

// Sets PATH for as long as the object lives and puts the former value back when it goes, also when
// a failed ASSERT leaves the scope early. The change holds for the whole process.
class PathVariable {
public:
    explicit PathVariable(const char* value) {
        const char* old = std::getenv("PATH");
        // The value is copied before setenv, which may invalidate the pointer from getenv. A PATH
        // that was not set is kept as an empty string, since a std::string cannot be made from
        // null.
        saved_ = old != nullptr ? old : "";
        ::setenv("PATH", value, 1);
    }
    // With a copy, the variable would be restored twice, the first time too early.
    PathVariable(const PathVariable&) = delete;
    PathVariable& operator=(const PathVariable&) = delete;
    ~PathVariable() { ::setenv("PATH", saved_.c_str(), 1); }

private:
    std::string saved_;
};

TEST(SeparationsHostile, GhostscriptMissingFromThePathNamesItsPackage) {
    TempDir dir;
    const auto file = dir.write("plain.pdf", page_pdf(plain_page, ""));
    SeparationsEngine engine;
    auto document = testing::open_fixture(file);
    {
        // The temporary directory holds just the PDF, so no gs is found there. The inner block
        // ends the change before the next render, which needs the real PATH.
        const PathVariable empty(dir.path().c_str());
        // The engine was made while PATH was still whole, so the missing program has to be noticed
        // at the render.
        const auto page = engine.page(document, 1, 72, {});
        ASSERT_FALSE(page.has_value());
        EXPECT_EQ(page.error(), "Separations need Ghostscript, which is not installed here: "
                                "install the package ghostscript.");
    }
    // The same engine works again once PATH is back: the failure is not remembered.
    expect_next_render_fine(engine, dir);
}

TEST(SeparationsHostile, APdfThatMakesGhostscriptFailGivesItsReason) {
    TempDir dir;
    // A page with an empty MediaBox: Ghostscript gives up on the file.
    const auto file = dir.write("empty.pdf", page_pdf("/MediaBox [0 0 0 0]", "0 0 1 1 re f"));
    SeparationsEngine engine;
    auto document = open_separations_document(file.string(), FinalLink::follow);
    // Opening must succeed, so that the failure below belongs to the render and not to reading the
    // document.
    ASSERT_TRUE(document.has_value()) << document.error();
    const auto page = engine.page(*document, 1, 72, {});
    ASSERT_FALSE(page.has_value());
    // What follows the colon is the reason for the failure; its wording is left open except for
    // the full stop at the end.
    EXPECT_EQ(page.error().rfind("Ghostscript could not render page 1: ", 0), 0U) << page.error();
    EXPECT_EQ(page.error().back(), '.');
    expect_next_render_fine(engine, dir);
}

TEST(SeparationsHostile, PagesAndResolutionsOutsideTheDocumentAreRefused) {
    TempDir dir;
    const auto file = dir.write("plain.pdf", page_pdf(plain_page, ""));
    SeparationsEngine engine;
    auto document = testing::open_fixture(file);
    // Pages count from 1 and this document has a single one, so 2 is the first number past its
    // end.
    EXPECT_EQ(engine.page(document, 2, 72, {}).error(), "The document has no page 2.");
    EXPECT_EQ(engine.page(document, 1, 5000, {}).error(),
              "The resolution must be from 18 to 1200 dpi.");
}

} // namespace
} // namespace veltrine::separations
