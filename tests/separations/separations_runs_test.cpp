// Several pages from one run of Ghostscript: the same figures as each page
// rendered alone, pages that break a run answered on their own, and nothing
// left behind.
#include "ghostscript_runs.hpp"
#include "render_fixtures.hpp"

#include <veltrine/separations/check_facts.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace veltrine::separations {
namespace {

using testing::open_fixture;
using testing::plate;
using veltrine::testing::TempDir;

// Both texts go into the PDF as they stand, with no escaping. The page tree built by document_pdf
// carries no /MediaBox to inherit, so `entries` has to bring one.
struct FixturePage {
    std::string entries; // besides /Type, /Parent and /Resources
    std::string content;
};

// A document of `pages`, all sharing the resources `resources` adds to the
// builder (an empty dictionary when none).
std::string
document_pdf(const std::vector<FixturePage>& pages,
             const std::function<std::string(veltrine::testing::PdfBuilder&)>& resources = {}) {
    veltrine::testing::PdfBuilder pdf;
    const int catalog = pdf.reserve();
    // Each page names this number as its /Parent before the list of kids is known, so the catalog
    // and the tree are only reserved here and get their bodies from set() once the pages exist.
    const int tree = pdf.reserve();
    // Called once, however many pages there are, so its objects are added once. It answers
    // dictionary entries without the surrounding << >>, which each page adds.
    const std::string shared = resources ? resources(pdf) : "";
    std::string kids;
    for (const FixturePage& page : pages) {
        const int contents = pdf.add_stream("", page.content);
        const int number = pdf.add("<< /Type /Page /Parent " + std::to_string(tree) + " 0 R " +
                                   page.entries + " /Resources << " + shared + " >> /Contents " +
                                   std::to_string(contents) + " 0 R >>");
        // Kids are listed in the order of `pages`, so page n of the document is pages[n - 1].
        kids += std::to_string(number) + " 0 R ";
    }
    pdf.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(tree) + " 0 R >>");
    pdf.set(tree,
            "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    return pdf.build(catalog);
}

// Form XObjects nested nine deep, each drawing the next ten times: "/F Do"
// is minutes of work for any renderer.
std::string endless_form(veltrine::testing::PdfBuilder& pdf) {
    constexpr std::size_t depth = 9;
    std::vector<int> forms;
    // Every number is reserved before any body is written, because the form at one level refers to
    // the form at the next.
    for (std::size_t level = 0; level < depth; ++level) {
        forms.push_back(pdf.reserve());
    }
    for (std::size_t level = 0; level < depth; ++level) {
        // Kept for the innermost form only. The page draws level 0 once and levels 0 to 7 each
        // draw the next ten times, so this fill runs 10^8 times.
        std::string body = "0.5 0 0 0 k 0 0 200 200 re f";
        std::string resources;
        if (level + 1 < depth) {
            body.clear();
            for (int copy = 0; copy < 10; ++copy) {
                body += "q /F Do Q ";
            }
            // Each form binds the same name /F to the form below it in its own resources, so "/F
            // Do" goes one level deeper wherever it stands. The last form gets no resources and
            // ends the nesting.
            resources =
                "/Resources << /XObject << /F " + std::to_string(forms[level + 1]) + " 0 R >> >>";
        }
        pdf.set_stream(forms[level],
                       "/Type /XObject /Subtype /Form /BBox [0 0 200 200] " + resources, body);
    }
    return "/XObject << /F " + std::to_string(forms[0]) + " 0 R >>";
}

// 200 by 200 points, so shares are easy to work out: a rectangle of 100 by 200 covers half the
// page, and one of 100 by 100 a quarter.
const std::string square = "/MediaBox [0 0 200 200]";

// Every page's answer, as the engine hands them over.
struct Answers {
    // Taken by the receiver for each answer. The tests read `pages` and `calls` without it, which
    // holds only once engine.pages() has returned.
    std::mutex mutex;
    std::map<std::size_t, std::expected<PageSeparations, std::string>> pages;
    // Counted apart from the map: a page answered twice replaces its entry there and would go
    // unnoticed, but still raises this count.
    std::size_t calls = 0;

    // The function keeps a pointer to this object, so the object must outlive every call the
    // engine makes to it.
    PageSeparationsReceiver receiver() {
        return [this](std::size_t page, std::expected<PageSeparations, std::string> result) {
            const std::lock_guard lock(mutex);
            ++calls;
            pages.insert_or_assign(page, std::move(result));
        };
    }
};

// Page numbers start at 1, so a document of three pages gives 1, 2, 3.
std::vector<std::size_t> all_pages(const SeparationsDocument& document) {
    std::vector<std::size_t> numbers;
    for (std::size_t page = 1; page <= document.pages.size(); ++page) {
        numbers.push_back(page);
    }
    return numbers;
}

// The size check comes first because the loop indexes both lists. When it fails, it leaves this
// helper only, and the calling test goes on with its next page.
void expect_same_figures(const PageSeparations& run, const PageSeparations& alone) {
    ASSERT_EQ(run.figures.plates.size(), alone.figures.plates.size());
    for (std::size_t index = 0; index < run.figures.plates.size(); ++index) {
        const PlateFigures& a = run.figures.plates[index];
        const PlateFigures& b = alone.figures.plates[index];
        EXPECT_EQ(a.name, b.name);
        EXPECT_DOUBLE_EQ(a.coverage_percent, b.coverage_percent) << a.name;
        EXPECT_DOUBLE_EQ(a.max_percent, b.max_percent) << a.name;
    }
    EXPECT_EQ(run.figures.box_name, alone.figures.box_name);
    EXPECT_DOUBLE_EQ(run.figures.total_ink.max_percent, alone.figures.total_ink.max_percent);
    // Regions are compared by number only, not by where they lie.
    EXPECT_EQ(run.figures.total_ink.over_limit_regions.size(),
              alone.figures.total_ink.over_limit_regions.size());
    EXPECT_EQ(run.plates->width, alone.plates->width);
    EXPECT_EQ(run.plates->height, alone.plates->height);
}

// Runs write into a folder of their own under TMPDIR (or the runtime
// folder): both point into the test's folder, which must be empty after.
class RunFolder {
public:
    // A variable that was not set gets no entry in saved_, which is how the destructor knows to
    // leave it unset.
    RunFolder() {
        for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
            if (const char* value = std::getenv(variable)) {
                saved_.emplace_back(variable, value);
            }
            ::setenv(variable, dir_.path().c_str(), 1);
        }
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    // Both variables are cleared first, then those that had a value get it back. The folder itself
    // goes only after this body, so the environment never names a removed folder. The tests
    // declare this object before their engine, so the engine is destroyed first.
    ~RunFolder() {
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("TMPDIR");
        for (const auto& [variable, value] : saved_) {
            ::setenv(variable.c_str(), value.c_str(), 1);
        }
    }
    [[nodiscard]] bool empty() const { return std::filesystem::is_empty(dir_.path()); }

private:
    TempDir dir_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST(SeparationsRuns, PagesFromARunHaveTheFiguresOfEachPageRenderedAlone) {
    TempDir dir;
    RunFolder folder;
    const auto file =
        dir.write("mixed.pdf",
                  document_pdf({
                      {square, "0.8 0 0 0 k 0 0 100 200 re f"},
                      {"/MediaBox [0 0 260 260] /BleedBox [20 20 240 240] /TrimBox [30 30 230 230]",
                       "0 1 0 0 k 10 10 120 120 re f"},
                      {"/MediaBox [0 0 260 260] /BleedBox [20 20 240 240] /TrimBox [30 30 230 230]",
                       "1 1 1 1 k 40 40 60 60 re f"},
                      {square + " /Rotate 90", "0 0 0.5 0 k 0 0 50 200 re f"},
                      {square, ""},
                      {square, "0 0 0 1 k 0 0 200 100 re f"},
                  }));
    const auto document = open_fixture(file);
    // Runs of two pages at most: the bleed boxes, the page count and the
    // run length all cut the runs.
    EngineOptions options;
    // The six pages therefore need at least three runs, even before differences between the pages
    // are counted.
    options.pages_per_run = 2;
    SeparationsEngine engine(options);
    Answers answers;
    engine.pages(document, all_pages(document), 72, {}, answers.receiver());
    // One call for each page, neither more nor fewer; the map alone could not show a repeated
    // answer.
    EXPECT_EQ(answers.calls, document.pages.size());
    for (std::size_t page = 1; page <= document.pages.size(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const auto& run = answers.pages.at(page);
        ASSERT_TRUE(run.has_value()) << run.error();
        EXPECT_EQ(run->figures.page, page);
        // A new engine for each page, so that nothing kept from the runs or from an earlier turn
        // of this loop can stand in for a render.
        SeparationsEngine fresh;
        const auto alone = fresh.page(document, page, 72, {});
        ASSERT_TRUE(alone.has_value()) << alone.error();
        expect_same_figures(*run, *alone);
    }
    // 80 % cyan over 100 of the 200 points across: 0.8 * 0.5 = 40 %.
    EXPECT_NEAR(plate(*answers.pages.at(1), "Cyan")->coverage_percent, 40.0, 0.5);
    // Page 3 lays all four inks at 100 % over the same square, which adds up to 400 % at its
    // darkest.
    EXPECT_NEAR(answers.pages.at(3)->figures.total_ink.max_percent, 400.0, 0.5);
    // Checked while the engine is still alive, so the files must be gone when the runs end, not
    // when the engine does.
    EXPECT_TRUE(folder.empty());

    // Asked again, every page comes from what the engine kept.
    Answers again;
    engine.pages(document, all_pages(document), 72, {}, again.receiver());
    EXPECT_EQ(again.calls, document.pages.size());
    EXPECT_EQ(again.pages.at(1)->plates, answers.pages.at(1)->plates);
}

struct BrokenPageCase {
    std::string name;
    FixturePage page;          // page 2 of three
    bool page_renders;         // page 2 still has plates
    std::string reason_begins; // otherwise its reason
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BrokenPageCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const BrokenPageCase& broken, std::ostream* out) {
    *out << broken.name;
}

class SeparationsRunsBroken : public ::testing::TestWithParam<BrokenPageCase> {};

TEST_P(SeparationsRunsBroken, APageThatBreaksTheRunIsAnsweredOnItsOwnAndTheOthersStill) {
    const BrokenPageCase& broken = GetParam();
    TempDir dir;
    RunFolder folder;
    const std::string plain = "0.8 0 0 0 k 0 0 100 200 re f";
    // Every case carries the nested forms in its shared resources, but they cost nothing unless a
    // page's content says "/F Do".
    const auto file = dir.write(
        "broken.pdf", document_pdf({{square, plain}, broken.page, {square, plain}}, endless_form));
    const auto document = open_fixture(file);
    EngineOptions options;
    // Each page's quiet time: long enough for the plain pages on a machine
    // busy with other tests.
    options.limits.wall_time = std::chrono::seconds(5);
    SeparationsEngine engine(options);
    Answers answers;
    engine.pages(document, all_pages(document), 72, {}, answers.receiver());
    // The broken page counts as answered too, whether with plates or with a reason.
    EXPECT_EQ(answers.calls, 3U);
    for (const std::size_t page : {1U, 3U}) {
        const auto& answer = answers.pages.at(page);
        ASSERT_TRUE(answer.has_value()) << "page " << page << ": " << answer.error();
        EXPECT_NEAR(plate(*answer, "Cyan")->coverage_percent, 40.0, 0.5);
    }
    const auto& middle = answers.pages.at(2);
    // For a page that renders, only the presence of plates is checked, not its figures, since its
    // content is deliberately malformed.
    if (broken.page_renders) {
        EXPECT_TRUE(middle.has_value()) << middle.error();
    } else {
        ASSERT_FALSE(middle.has_value());
        // rfind from position 0 can match only at the very start, so this asks whether the error
        // begins with the expected reason; whatever follows is left open.
        EXPECT_EQ(middle.error().rfind(broken.reason_begins, 0), 0U) << middle.error();
    }
    // Holds for the render stopped by the time limit as well: its partial output must be gone too.
    EXPECT_TRUE(folder.empty());
}

// The last function turns each case's name into part of the test's name, so names must be unique
// and hold only letters, digits and underscores. The "5 seconds" in the last reason follows the
// wall_time set in the test; change them together.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeparationsRunsBroken,
    ::testing::Values(
        // A run stops at any error; alone, Ghostscript renders through it.
        BrokenPageCase{"ContentErrorsRenderedThrough",
                       {square, "0 1 0 0 k 10 10 100 re f ] ] } } 0 0 1 1 re f"},
                       true,
                       ""},
        BrokenPageCase{"NoArea",
                       {"/MediaBox [0 0 0 0]", "0 0 1 1 re f"},
                       false,
                       "Ghostscript could not render page 2"},
        BrokenPageCase{"RendersForMinutes",
                       {square, "/F Do"},
                       false,
                       "Ghostscript was stopped after 5 seconds rendering page 2"}),
    [](const ::testing::TestParamInfo<BrokenPageCase>& each) { return each.param.name; });

TEST(SeparationsRuns, EveryPageSaysGhostscriptIsMissingOrThePageIsRefused) {
    TempDir dir;
    const auto file =
        dir.write("two.pdf", document_pdf({{square, "0 0 0 1 k 0 0 10 10 re f"}, {square, ""}}));
    const auto document = open_fixture(file);
    EngineOptions options;
    options.program = "veltrine-no-such-renderer";
    SeparationsEngine engine(options);
    Answers answers;
    // The document has two pages, so 3 asks for one that does not exist.
    const std::vector<std::size_t> asked = {1, 2, 3};
    engine.pages(document, asked, 72, {}, answers.receiver());
    EXPECT_EQ(answers.calls, 3U);
    for (const std::size_t page : {1U, 2U}) {
        EXPECT_EQ(answers.pages.at(page).error(),
                  "Separations need Ghostscript, which is not installed here: install the package "
                  "ghostscript.");
    }
    // Page 3 is refused for its number even though the renderer is missing as well, so the two
    // reasons must not be mixed up.
    EXPECT_EQ(answers.pages.at(3).error(), "The document has no page 3.");
}

TEST(SeparationsRuns, APageAskedForWhileItRendersWaitsForThatRender) {
    TempDir dir;
    const auto file =
        dir.write("two.pdf", document_pdf({{square, "0 0 0 1 k 0 0 10 10 re f"}, {square, ""}}));
    const auto document = open_fixture(file);
    // Nothing kept: only a render under way can answer the second request.
    EngineOptions options;
    options.cache_budget_bytes = 0;
    SeparationsEngine engine(options);
    // The wrapper sleeps one second before Ghostscript starts, which leaves time for the second
    // request to arrive during the first render. It changes PATH, so it has to be in place before
    // the threads start.
    const veltrine::testing::CountedGhostscript ghostscript("1");
    // Both start out as errors, so a request that never stored its answer fails the checks below.
    std::expected<PageSeparations, std::string> first = std::unexpected(std::string());
    std::expected<PageSeparations, std::string> again = std::unexpected(std::string());
    {
        // Each thread writes a variable of its own, and std::jthread joins when the block ends, so
        // both results are complete before they are read. Which request comes first does not
        // matter.
        const std::jthread asking([&] { first = engine.page(document, 1, 72, {}); });
        const std::jthread asking_again([&] { again = engine.page(document, 1, 72, {}); });
    }
    ASSERT_TRUE(first.has_value()) << first.error();
    ASSERT_TRUE(again.has_value()) << again.error();
    EXPECT_EQ(ghostscript.runs(), 1U);
    EXPECT_EQ(first->plates, again->plates);
    // Another resolution, and the same page once the render has ended, render anew.
    ASSERT_TRUE(engine.page(document, 1, 100, {}).has_value());
    ASSERT_TRUE(engine.page(document, 1, 72, {}).has_value());
    // One shared render, one at 100 dpi and one more at 72 dpi, as nothing was kept: 1 + 1 + 1 =
    // 3.
    EXPECT_EQ(ghostscript.runs(), 3U);
}

TEST(SeparationsRuns, ACheckWorksOutEachInkSettingAndTheCoverageFromTheSameRender) {
    TempDir dir;
    // 100/100/100/100 over a quarter of each page: 400 %.
    const auto file = dir.write("dark.pdf", document_pdf({{square, "1 1 1 1 k 0 0 100 100 re f"},
                                                          {square, "1 1 1 0 k 0 0 100 100 re f"}}));
    const auto document = open_fixture(file);
    InkSettings strict;
    strict.max_percent = 250.0;
    InkSettings loose;
    loose.max_percent = 350.0;
    // The order matters below: facts[0] belongs to the limit of 250 % and facts[1] to that of 350
    // %.
    const std::vector<InkSettings> settings = {strict, loose};
    SeparationsEngine engine;
    const auto renders = render_for_checks(engine, document, 72, settings);
    const auto& facts = renders.facts;
    ASSERT_EQ(facts.size(), 2U);
    for (std::size_t which = 0; which < settings.size(); ++which) {
        SCOPED_TRACE("limit " + std::to_string(settings[which].max_percent));
        ASSERT_EQ(facts[which].total_ink.size(), 2U);
        EXPECT_TRUE(facts[which].failures.empty());
        EXPECT_EQ(facts[which].dpi, 72U);
        for (std::size_t page = 1; page <= 2; ++page) {
            // The reference comes from an engine that has rendered nothing yet, with the one ink
            // setting under test.
            SeparationsEngine fresh;
            const auto alone = fresh.page(document, page, 72, settings[which]);
            ASSERT_TRUE(alone.has_value()) << alone.error();
            const auto& ink = facts[which].total_ink[page - 1];
            EXPECT_EQ(ink.page, page);
            EXPECT_DOUBLE_EQ(ink.over_limit_area_percent,
                             alone->figures.total_ink.over_limit_area_percent);
        }
    }
    // 400 % passes both limits, 300 % only the strict one.
    EXPECT_NEAR(facts[0].total_ink[1].over_limit_area_percent, 25.0, 1.0);
    // Exactly zero rather than nearly: the darkest ink on page 2 is 300 %, so no part of it passes
    // 350 %.
    EXPECT_EQ(facts[1].total_ink[1].over_limit_area_percent, 0.0);
    EXPECT_NEAR(facts[1].total_ink[0].over_limit_area_percent, 25.0, 1.0);

    // The same plates give the coverage table: a quarter of each page inked.
    ASSERT_TRUE(renders.coverage.has_value()) << renders.coverage.error();
    const auto& table = *renders.coverage;
    EXPECT_EQ(table.dpi, 72U);
    ASSERT_EQ(table.plates.size(), 4U);
    // One row for each page and one column for each plate. Page 2 has no black, hence the 0 in its
    // last column.
    const std::vector<std::vector<double>> rows = {{25, 25, 25, 25}, {25, 25, 25, 0}};
    ASSERT_EQ(table.pages.size(), rows.size());
    for (std::size_t page = 0; page < rows.size(); ++page) {
        ASSERT_TRUE(table.pages[page].coverage_percent.has_value());
        // Inside this loop the index hides the helper plate() used by the other tests.
        for (std::size_t plate = 0; plate < 4; ++plate) {
            EXPECT_NEAR((*table.pages[page].coverage_percent)[plate], rows[page][plate], 0.5)
                << "page " << page + 1 << " " << table.plates[plate].name;
        }
    }
    // Black covers 25 % of the first page and none of the second; the pages are the same size, so
    // the document's figure is (25 + 0) / 2 = 12.5 %.
    EXPECT_NEAR(table.plates[3].coverage_percent, 12.5, 0.5);
}

} // namespace
} // namespace veltrine::separations
