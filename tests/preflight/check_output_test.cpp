// The shapes other programs read: the JSON line and JUnit XML that parses.
#include "report_fixture.hpp"

#include <veltrine/preflight/check_output.hpp>
#include <veltrine/preflight/check_report.hpp>

#include <expat.h>
#include <gtest/gtest.h>

namespace {

using namespace veltrine::preflight;
using namespace veltrine::preflight::testing;

// Element names in document order, or nothing when the text is not well-formed XML.
std::optional<std::vector<std::string>> xml_elements(const std::string& xml) {
    std::vector<std::string> names;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &names);
    XML_SetStartElementHandler(parser, [](void* data, const XML_Char* name, const XML_Char**) {
        static_cast<std::vector<std::string>*>(data)->emplace_back(name);
    });
    const bool parsed =
        XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return parsed ? std::optional(names) : std::nullopt;
}

TEST(CheckOutput, JsonLineHasTheDocumentedShape) {
    auto report = clean_report();
    report.images = {image(1, 100, 100)};
    const auto profile = builtin_profile("sheetfed-offset");
    const RenderedFacts rendered; // no ink over the limit
    const auto result = check_report(report, *profile, &rendered);
    EXPECT_EQ(
        check_result_json("jobs/a \"b\".pdf", *profile, result),
        R"({"file":"jobs/a \"b\".pdf","profile":"sheetfed-offset","verdict":"error","findings":[)"
        R"({"rule":"image-resolution","severity":"error","message":"1 image is under 150 ppi, at 100 ppi, )"
        R"(on page 1.","pages":[1],"refs":[{"kind":"image","index":0}]}]})");
}

TEST(CheckOutput, JsonLineCarriesTheInkRegionsItsFindingsPointAt) {
    const auto profile = builtin_profile("sheetfed-offset");
    RenderedFacts rendered;
    rendered.total_ink.push_back({2, 380, 1.5, {{10, 20, 30, 40}}});
    const auto result = check_report(clean_report(), *profile, &rendered);
    const auto line = check_result_json("a.pdf", *profile, result);
    EXPECT_NE(line.find(R"("refs":[{"kind":"ink_region","index":0}])"), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with(
        R"("ink_regions":[{"page":2,"x":10.0,"y":20.0,"width":30.0,"height":40.0}]})"))
        << line;
}

TEST(CheckOutput, JsonLineReplacesBytesThatAreNotUtf8) {
    const auto profile = builtin_profile("sheetfed-offset");
    const auto line = check_result_json("caf\xe9.pdf", *profile, {});
    EXPECT_TRUE(line.starts_with("{\"file\":\"caf\xef\xbf\xbd.pdf\"")) << line;
}

TEST(CheckOutput, JunitParsesWithOneCasePerRuleAndFailsOnErrors) {
    auto failing = clean_report();
    failing.images = {image(1, 100, 100)};
    failing.pdf_x_claim.reset();
    const auto profile = builtin_profile("sheetfed-offset");
    const auto rules = applied_rule_ids(*profile).size();
    const RenderedFacts rendered; // no ink over the limit
    const std::string xml =
        junit_begin(*profile) +
        junit_file("a & <b>.pdf", *profile, check_report(failing, *profile, &rendered)) +
        junit_file("clean.pdf", *profile, check_report(clean_report(), *profile, &rendered)) +
        junit_unreadable_file("broken\x01.pdf", "This file is not a PDF.") + junit_end();
    const auto elements = xml_elements(xml);
    ASSERT_TRUE(elements.has_value()) << xml;
    const auto count = [&](std::string_view name) {
        return std::count(elements->begin(), elements->end(), name);
    };
    EXPECT_EQ(count("testsuites"), 1);
    EXPECT_EQ(count("testsuite"), 3);
    EXPECT_EQ(count("testcase"), static_cast<long>(2 * rules + 1));
    EXPECT_EQ(count("failure"), 1) << "the image error; the PDF/X warning does not fail";
    EXPECT_EQ(count("system-out"), 1);
    EXPECT_EQ(count("error"), 1);
    EXPECT_NE(xml.find("failures=\"1\""), std::string::npos);
}

} // namespace
