// The store of kept reports: the least recently used go first once the
// estimated bytes pass the budget, and the settings file's location.
#include "kept_inspection.hpp"
#include "kept_reports.hpp"
#include "pdf_builder.hpp"

#include <veltrine/commands/settings_location.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace veltrine::commands {
namespace {

SharedReport report_named(const std::string& name) {
    auto report = std::make_shared<inspector::DocumentInspection>();
    report->file_name = name;
    return report;
}

std::string kept_name(KeptReports& reports, const std::string& path) {
    const auto kept = reports.find(path);
    return kept ? kept->file_name : "";
}

TEST(KeptReports, TheLeastRecentlyUsedGoFirstOnceTheBudgetIsFull) {
    KeptReports reports(100);
    reports.keep("/a.pdf", report_named("a"), 40);
    reports.keep("/b.pdf", report_named("b"), 40);
    EXPECT_EQ(kept_name(reports, "/a.pdf"), "a"); // a is now used more recently than b
    reports.keep("/c.pdf", report_named("c"), 40);
    EXPECT_EQ(kept_name(reports, "/b.pdf"), "");
    EXPECT_EQ(kept_name(reports, "/a.pdf"), "a");
    EXPECT_EQ(kept_name(reports, "/c.pdf"), "c");
    EXPECT_EQ(reports.kept_bytes(), 80U);

    // Kept again: the new report replaces the old, and its size counts.
    reports.keep("/a.pdf", report_named("a2"), 10);
    EXPECT_EQ(kept_name(reports, "/a.pdf"), "a2");
    EXPECT_EQ(reports.kept_bytes(), 50U);

    // Larger than the whole budget: not kept, and nothing evicted for it,
    // but an older report of the same file is not answered in its place.
    reports.keep("/c.pdf", report_named("huge"), 101);
    EXPECT_EQ(kept_name(reports, "/c.pdf"), "");
    EXPECT_EQ(kept_name(reports, "/a.pdf"), "a2");
    EXPECT_EQ(reports.kept_bytes(), 10U);

    // A report held by a caller outlives its eviction.
    const auto held = reports.find("/a.pdf");
    reports.keep("/d.pdf", report_named("d"), 100);
    EXPECT_EQ(kept_name(reports, "/a.pdf"), "");
    EXPECT_EQ(held->file_name, "a2");
}

// Evicted, a report is read again from the file as it is now; kept, it is
// answered as it was inspected.
TEST(KeptReports, AnEvictedReportIsInspectedAgain) {
    testing::TempDir dir;
    const auto pdf = [](const char* media_box) {
        return testing::single_page_pdf(std::string("/MediaBox ") + media_box);
    };
    const std::string first = dir.write("first.pdf", pdf("[0 0 100 100]")).string();
    const std::string second = dir.write("second.pdf", pdf("[0 0 200 200]")).string();
    const auto width = [](const std::expected<FoundReport, std::string>& found) {
        return found ? found->report->pages.at(0).media_box.width : -1.0;
    };

    // Room for one report only.
    const Reply kept = [&] {
        KeptReports probe;
        return inspect_and_keep(probe, first);
    }();
    ASSERT_EQ(kept.kind, Reply::Kind::json) << kept.body;
    KeptReports reports(kept.body.size() + 1);
    ASSERT_EQ(inspect_and_keep(reports, first).kind, Reply::Kind::json);
    dir.write("first.pdf", pdf("[0 0 300 300]"));
    EXPECT_EQ(width(kept_or_inspected(reports, first)), 100.0);
    EXPECT_FALSE(kept_or_inspected(reports, first)->read_again);

    ASSERT_EQ(inspect_and_keep(reports, second).kind, Reply::Kind::json);
    EXPECT_EQ(reports.find(first), nullptr);
    const auto again = kept_or_inspected(reports, first);
    EXPECT_EQ(width(again), 300.0);
    EXPECT_TRUE(again && again->read_again);
    // The new reading is kept in turn, in place of the other.
    EXPECT_EQ(reports.find(second), nullptr);
    dir.write("first.pdf", "no longer a PDF");
    EXPECT_EQ(width(kept_or_inspected(reports, first)), 300.0);
    EXPECT_FALSE(kept_or_inspected(reports, second + ".gone").has_value());
}

// Total-ink figures for one resolution and ink limit, with one over-limit
// region per page.
InkFigures figures_at(unsigned dpi, double max_percent, std::size_t pages = 1) {
    auto facts = std::make_shared<preflight::RenderedFacts>();
    facts->dpi = dpi;
    for (std::size_t page = 1; page <= pages; ++page) {
        facts->total_ink.push_back({static_cast<inspector::PageNumber>(page),
                                    400.0,
                                    10.0,
                                    {inspector::PdfBox{0, 0, 72, 72}}});
    }
    separations::InkSettings settings;
    settings.max_percent = max_percent;
    return {dpi, std::move(settings), std::move(facts)};
}

// The figures found for a report at a resolution and limit: their page count,
// or -1 for none.
int figures_found(KeptReports& reports, const std::string& path, const SharedReport& report,
                  unsigned dpi, double max_percent) {
    const auto facts =
        reports.find_figures(path, report, dpi, figures_at(dpi, max_percent).settings);
    return facts ? static_cast<int>(facts->total_ink.size()) : -1;
}

TEST(KeptReports, FiguresAreKeptWithTheirReportAndGoWithIt) {
    KeptReports reports(10'000);
    const auto a = report_named("a");
    reports.keep("/a.pdf", a, 100);
    reports.keep_figures("/a.pdf", a, {figures_at(150, 300.0, 2), figures_at(150, 320.0, 3)});
    EXPECT_EQ(figures_found(reports, "/a.pdf", a, 150, 300.0), 2);
    EXPECT_EQ(figures_found(reports, "/a.pdf", a, 150, 320.0), 3);
    EXPECT_EQ(figures_found(reports, "/a.pdf", a, 72, 300.0), -1);
    EXPECT_EQ(figures_found(reports, "/a.pdf", a, 150, 250.0), -1);
    const std::size_t with_figures = reports.kept_bytes();
    EXPECT_GT(with_figures, 100U) << "figures count towards the budget";

    // The same resolution and settings again: the new figures replace the old.
    reports.keep_figures("/a.pdf", a, {figures_at(150, 300.0, 4)});
    EXPECT_EQ(figures_found(reports, "/a.pdf", a, 150, 300.0), 4);

    // Figures for another report of the file, or for a report no longer
    // kept, are not kept.
    const auto other = report_named("other");
    reports.keep_figures("/a.pdf", other, {figures_at(72, 300.0)});
    EXPECT_EQ(figures_found(reports, "/a.pdf", a, 72, 300.0), -1);
    EXPECT_EQ(figures_found(reports, "/a.pdf", other, 150, 300.0), -1);
    reports.keep_figures("/gone.pdf", other, {figures_at(72, 300.0)});
    EXPECT_EQ(figures_found(reports, "/gone.pdf", other, 72, 300.0), -1);

    // Let go with the file's change, or with a new report in its place.
    reports.forget_figures("/a.pdf", a);
    EXPECT_EQ(figures_found(reports, "/a.pdf", a, 150, 320.0), -1);
    EXPECT_EQ(reports.kept_bytes(), 100U);
    reports.keep_figures("/a.pdf", a, {figures_at(150, 300.0)});
    const auto a2 = report_named("a2");
    reports.keep("/a.pdf", a2, 100);
    EXPECT_EQ(figures_found(reports, "/a.pdf", a2, 150, 300.0), -1);
    EXPECT_EQ(figures_found(reports, "/a.pdf", a, 150, 300.0), -1);
    EXPECT_EQ(reports.kept_bytes(), 100U);
}

TEST(KeptReports, FiguresMakeRoomByLettingTheLeastRecentlyUsedReportGo) {
    const InkFigures sample = figures_at(150, 300.0, 20);
    const std::size_t figure_bytes = estimated_bytes(sample);
    KeptReports reports(200 + figure_bytes);
    const auto a = report_named("a");
    const auto b = report_named("b");
    reports.keep("/a.pdf", a, 100);
    reports.keep("/b.pdf", b, 100);
    EXPECT_EQ(kept_name(reports, "/a.pdf"), "a"); // b is now the least recently used
    reports.keep_figures("/a.pdf", a, {figures_at(150, 300.0, 20)});
    EXPECT_EQ(figures_found(reports, "/a.pdf", a, 150, 300.0), 20);
    EXPECT_EQ(kept_name(reports, "/b.pdf"), "b");

    // Figures for b push a out, as the least recently used; figures that
    // would not fit beside their report in the whole budget are not kept.
    reports.keep_figures("/b.pdf", b, {figures_at(150, 300.0, 20)});
    EXPECT_EQ(kept_name(reports, "/a.pdf"), "");
    EXPECT_EQ(figures_found(reports, "/b.pdf", b, 150, 300.0), 20);
    reports.keep_figures("/b.pdf", b, {figures_at(72, 300.0, 2000)});
    EXPECT_EQ(figures_found(reports, "/b.pdf", b, 72, 300.0), -1);
    EXPECT_EQ(reports.kept_bytes(), 100 + figure_bytes);
}

// A coverage table at a resolution, one page of four plates per page.
std::shared_ptr<const preflight::CoverageTable> table_at(unsigned dpi, std::size_t pages = 1) {
    auto table = std::make_shared<preflight::CoverageTable>();
    table->dpi = dpi;
    table->plates.resize(4);
    for (std::size_t page = 1; page <= pages; ++page) {
        table->pages.push_back({static_cast<inspector::PageNumber>(page),
                                std::vector<double>{1.0, 2.0, 3.0, 4.0},
                                {}});
    }
    return table;
}

TEST(KeptReports, CoverageTablesAreKeptPerResolutionWithTheirReport) {
    KeptReports reports(10'000);
    const auto a = report_named("a");
    reports.keep("/a.pdf", a, 100);
    reports.keep_coverage("/a.pdf", a, table_at(150, 2));
    reports.keep_coverage("/a.pdf", a, table_at(72, 3));
    ASSERT_TRUE(reports.find_coverage("/a.pdf", a, 150));
    EXPECT_EQ(reports.find_coverage("/a.pdf", a, 150)->pages.size(), 2U);
    EXPECT_EQ(reports.find_coverage("/a.pdf", a, 72)->pages.size(), 3U);
    EXPECT_FALSE(reports.find_coverage("/a.pdf", a, 300));
    EXPECT_EQ(reports.kept_bytes(),
              100 + estimated_bytes(*table_at(150, 2)) + estimated_bytes(*table_at(72, 3)));
    // The same resolution again replaces the table.
    reports.keep_coverage("/a.pdf", a, table_at(150, 5));
    EXPECT_EQ(reports.find_coverage("/a.pdf", a, 150)->pages.size(), 5U);
    // Not for another report; too large a table is not kept.
    const auto other = report_named("other");
    reports.keep_coverage("/a.pdf", other, table_at(300));
    EXPECT_FALSE(reports.find_coverage("/a.pdf", a, 300));
    EXPECT_FALSE(reports.find_coverage("/a.pdf", other, 300));
    reports.keep_coverage("/a.pdf", a, table_at(600, 1000));
    EXPECT_FALSE(reports.find_coverage("/a.pdf", a, 600));
    // Let go with the file's change, with the figures.
    reports.forget_figures("/a.pdf", a);
    EXPECT_FALSE(reports.find_coverage("/a.pdf", a, 150));
    EXPECT_EQ(reports.kept_bytes(), 100U);
}

// Restores an environment variable when it goes.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;
    ~EnvironmentValue() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SettingsLocation, FollowsXdgConfigHomeElseHome) {
    const struct {
        const char* config_home;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/tmp/config", "/home/ann", "/tmp/config/veltrine/settings.json"},
        {"relative/config", "/home/ann", "/home/ann/.config/veltrine/settings.json"},
        {"", "/home/ann", "/home/ann/.config/veltrine/settings.json"},
        {nullptr, "/home/ann", "/home/ann/.config/veltrine/settings.json"},
        {nullptr, nullptr, ""},
    };
    for (const auto& sample : cases) {
        const EnvironmentValue config_home("XDG_CONFIG_HOME", sample.config_home);
        const EnvironmentValue home("HOME", sample.home);
        EXPECT_EQ(settings_file_location().string(), sample.expected)
            << (sample.config_home ? sample.config_home : "(unset)");
    }
}

} // namespace
} // namespace veltrine::commands
