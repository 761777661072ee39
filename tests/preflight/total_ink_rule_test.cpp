/*
 * Checks how a limit on total ink becomes findings, using measurements written by hand, so no page
 * is rendered here. One helper builds a profile with the rule at a chosen level, and the other
 * picks the rule's finding out of the result. Between them, check_report gets a pointer to
 * rendered facts that is null, over the limit, under it or holding a failure. The last two tests
 * look instead at where the rule's settings come from: parsed JSON and the built-in profiles.
 */
#include "report_fixture.hpp"

#include <veltrine/preflight/check_report.hpp>
#include <veltrine/preflight/profile.hpp>

#include <gtest/gtest.h>

namespace {

using namespace veltrine::preflight;
using namespace veltrine::preflight::testing;

// A level of std::nullopt leaves the rule in the profile but switched off. The other settings keep
// the defaults of TotalInkRule, from which the 300 % and 4 mm² in the expected messages come.
Profile total_ink_only(Level level) {
    Profile profile;
    profile.name = "ink";
    profile.total_ink_coverage = TotalInkRule{};
    profile.total_ink_coverage->level = level;
    return profile;
}

// The pointer leads into result.findings, so it may only be followed while that result lives. Null
// means the rule reported nothing.
const Finding* total_ink_finding(const CheckResult& result) {
    for (const auto& finding : result.findings) {
        if (finding.rule == "total-ink-coverage") {
            return &finding;
        }
    }
    return nullptr;
}

TEST(TotalInkRule, WithoutARenderItSaysItWasNotChecked) {
    const auto result = check_report(clean_report(), total_ink_only(Severity::error), nullptr);
    ASSERT_NE(total_ink_finding(result), nullptr);
    EXPECT_EQ(total_ink_finding(result)->severity, Severity::info);
    EXPECT_EQ(total_ink_finding(result)->message,
              "Total ink was not checked: it needs the pages rendered, and this check ran "
              "without rendering.");
    // The rule's level is error, but an unchecked rule is only reported as info and leaves the
    // verdict at pass.
    EXPECT_EQ(result.verdict, Verdict::pass);
    EXPECT_TRUE(needs_render(total_ink_only(Severity::error)));
    EXPECT_FALSE(needs_render(total_ink_only(std::nullopt)));
}

TEST(TotalInkRule, OverLimitAreasAreOneFindingPointingAtEachRegion) {
    RenderedFacts rendered;
    rendered.dpi = 150;
    // Page 1 peaks at 280 %, under the limit, so only pages 2 and 3 are named. The message takes
    // the higher peak, 385 over 320, and counts 2 + 1 = 3 areas.
    rendered.total_ink = {{1, 280, 0, {}},
                          {2, 385, 2.5, {{10, 20, 30, 40}, {100, 100, 20, 20}}},
                          {3, 320, 0.4, {{0, 0, 10, 10}}}};
    const auto result = check_report(clean_report(3), total_ink_only(Severity::error), &rendered);
    const Finding* finding = total_ink_finding(result);
    ASSERT_NE(finding, nullptr);
    EXPECT_EQ(finding->severity, Severity::error);
    EXPECT_EQ(finding->message, "Total ink reaches 385 % on pages 2 and 3, over the 300 % limit, "
                                "in 3 areas of at least 4 mm².");
    EXPECT_EQ(finding->pages, (veltrine::inspector::PageList{2, 3}));
    ASSERT_EQ(finding->refs.size(), 3U);
    // A reference holds an index into result.ink_regions, which runs on across pages: index 2 is
    // the single region of page 3.
    EXPECT_EQ(finding->refs[2], (RecordRef{"ink_region", 2}));
    ASSERT_EQ(result.ink_regions.size(), 3U);
    EXPECT_EQ(result.ink_regions[1], (InkRegion{2, 100, 100, 20, 20}));
    EXPECT_EQ(result.ink_regions[2].page, 3U);
    EXPECT_EQ(result.verdict, Verdict::error);
}

TEST(TotalInkRule, PagesUnderTheLimitOrOffGiveNothingAndFailuresAreNamed) {
    RenderedFacts clean;
    clean.total_ink = {{1, 290, 0, {}}};
    // The result is a temporary that ends with this statement, so the pointer is compared with
    // null and never followed.
    EXPECT_EQ(
        total_ink_finding(check_report(clean_report(), total_ink_only(Severity::error), &clean)),
        nullptr);
    RenderedFacts failed;
    failed.failures = {{1, "Ghostscript was stopped after 90 seconds rendering page 1, the "
                           "longest a render may take."}};
    const auto result = check_report(clean_report(), total_ink_only(Severity::error), &failed);
    ASSERT_NE(total_ink_finding(result), nullptr);
    // A failed render gives a warning even at level error, since nothing was measured that could
    // break the limit.
    EXPECT_EQ(total_ink_finding(result)->severity, Severity::warning);
    EXPECT_EQ(total_ink_finding(result)->message,
              "Total ink could not be checked on page 1: Ghostscript was stopped after 90 "
              "seconds rendering page 1, the longest a render may take.");
    // Switching the rule off also silences the note about a missing render, which the same null
    // pointer gives at level error.
    EXPECT_EQ(check_report(clean_report(), total_ink_only(std::nullopt), nullptr).findings.size(),
              0U);
}

TEST(TotalInkRule, ProfilesReadItsSettings) {
    // 260 and 9 differ from the defaults of 300 and 4, so a setting that was not read would show.
    const auto profile = parse_profile(
        R"({"name": "n", "title": "t", "output": "cmyk", "rules": {"total_ink_coverage":
            {"max_percent": 260, "min_area_mm2": 9, "dpi": 100, "excluded_inks": ["Foil"],
             "level": "warning"}}})",
        "n.json");
    ASSERT_TRUE(profile.has_value()) << profile.error();
    const auto& rule = *profile->total_ink_coverage;
    EXPECT_EQ(rule.max_percent, 260);
    EXPECT_EQ(rule.min_area_mm2, 9);
    EXPECT_EQ(rule.dpi, 100);
    EXPECT_EQ(rule.excluded_inks, (std::vector<std::string>{"Foil"}));
    EXPECT_EQ(rule.level, Severity::warning);
    // Each fragment is the rule's only setting, so one bad value must be enough to refuse the
    // whole profile.
    for (const char* bad : {R"("excluded_inks": "Foil")", R"("excluded_inks": [1])", R"("dpi": 10)",
                            R"("dpi": 150.5)", R"("max_percent": 500)"}) {
        const auto refused = parse_profile(
            std::string(
                R"({"name": "n", "title": "t", "output": "cmyk", "rules": {"total_ink_coverage": {)") +
                bad + "}}}",
            "n.json");
        EXPECT_FALSE(refused.has_value()) << bad;
    }
}

TEST(TotalInkRule, BuiltInProfilesSetLimitsForTheirPrintingConditions) {
    for (const auto& [name, limit] :
         {std::pair{"sheetfed-offset", 300.0}, std::pair{"digital-press", 320.0},
          std::pair{"wide-format", 300.0}}) {
        const auto profile = builtin_profile(name);
        ASSERT_TRUE(profile && profile->total_ink_coverage) << name;
        EXPECT_EQ(profile->total_ink_coverage->max_percent, limit) << name;
        EXPECT_EQ(profile->total_ink_coverage->dpi, 150) << name;
    }
}

} // namespace
