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
