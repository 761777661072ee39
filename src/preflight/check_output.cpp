#include "markup_text.hpp"

#include <veltrine/preflight/check_output.hpp>
#include <veltrine/preflight/check_report.hpp>
#include <veltrine/support/utf8.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace veltrine::preflight {

namespace {

using Json = nlohmann::ordered_json;

Json finding_json(const Finding& finding) {
    Json refs = Json::array();
    for (const auto& ref : finding.refs) {
        refs.push_back(Json{{"kind", ref.kind}, {"index", ref.index}});
    }
    return Json{{"rule", finding.rule},
                {"severity", severity_name(finding.severity)},
                {"message", finding.message},
                {"pages", finding.pages},
                {"refs", std::move(refs)}};
}

std::string finding_line(const Finding& finding) {
    std::string line = std::string(severity_name(finding.severity)) + ": " + finding.message;
    return line;
}

} // namespace

std::string check_result_json(const std::string& file, const Profile& profile,
                              const CheckResult& result) {
    Json findings = Json::array();
    for (const auto& finding : result.findings) {
        findings.push_back(finding_json(finding));
    }
    Json line{{"file", utf8_lossy(file)},
              {"profile", profile.name},
              {"verdict", verdict_name(result.verdict)},
              {"findings", std::move(findings)}};
    // Only when some finding points at one, so lines without stay as they were.
    if (!result.ink_regions.empty()) {
        Json regions = Json::array();
        for (const auto& region : result.ink_regions) {
            regions.push_back(Json{{"page", region.page},
                                   {"x", region.x},
                                   {"y", region.y},
                                   {"width", region.width},
                                   {"height", region.height}});
        }
        line["ink_regions"] = std::move(regions);
    }
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string junit_begin(const Profile& profile) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"Veltrine check: " +
           detail::markup_text(profile.title) + "\">\n";
}

std::string junit_file(const std::string& file, const Profile& profile, const CheckResult& result) {
    const auto rules = applied_rule_ids(profile);
    std::size_t failures = 0;
    for (const auto rule : rules) {
        if (std::any_of(result.findings.begin(), result.findings.end(),
                        [&](const Finding& finding) {
                            return finding.rule == rule && finding.severity == Severity::error;
                        })) {
            ++failures;
        }
    }
    const auto name = detail::markup_text(file);
    std::string xml = "  <testsuite name=\"" + name + "\" tests=\"" + std::to_string(rules.size()) +
                      "\" failures=\"" + std::to_string(failures) + "\" errors=\"0\">\n";
    for (const auto rule : rules) {
        xml +=
            "    <testcase classname=\"" + name + "\" name=\"" + detail::markup_text(rule) + "\"";
        std::string failure;
        std::string output;
        for (const auto& finding : result.findings) {
            if (finding.rule != rule) {
                continue;
            }
            if (finding.severity == Severity::error) {
                failure += failure.empty() ? "" : "\n";
                failure += finding.message;
            } else {
                output += finding_line(finding) + "\n";
            }
        }
        if (failure.empty() && output.empty()) {
            xml += "/>\n";
            continue;
        }
        xml += ">\n";
        if (!failure.empty()) {
            xml += "      <failure type=\"error\" message=\"" + detail::markup_text(failure) +
                   "\">" + detail::markup_text(failure) + "</failure>\n";
        }
        if (!output.empty()) {
            xml += "      <system-out>" + detail::markup_text(output) + "</system-out>\n";
        }
        xml += "    </testcase>\n";
    }
    xml += "  </testsuite>\n";
    return xml;
}

std::string junit_unreadable_file(const std::string& file, const std::string& error) {
    const auto name = detail::markup_text(file);
    return "  <testsuite name=\"" + name +
           "\" tests=\"1\" failures=\"0\" errors=\"1\">\n    <testcase classname=\"" + name +
           "\" name=\"inspection\">\n      <error type=\"unreadable\" message=\"" +
           detail::markup_text(error) + "\">" + detail::markup_text(error) +
           "</error>\n    </testcase>\n  </testsuite>\n";
}

std::string junit_end() {
    return "</testsuites>\n";
}

} // namespace veltrine::preflight
