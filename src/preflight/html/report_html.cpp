#include "html/coverage_html.hpp"
#include "html/report_facts.hpp"
#include "markup_text.hpp"
#include "page_ranges.hpp"

#include <veltrine/preflight/report_export.hpp>

#include <array>

namespace veltrine::preflight {

namespace {

using detail::markup_text;

// Printed on paper as on screen: the verdict keeps its colour, sections do
// not break across pages where avoidable, and nothing but the report shows.
constexpr std::string_view style = R"css(
:root { color-scheme: light; }
* { box-sizing: border-box; }
body { margin: 2rem auto; max-width: 52rem; padding: 0 1.5rem; color: #1b1b1f;
  font: 15px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", sans-serif; }
h1 { font-size: 1.5rem; margin: 0 0 .25rem; overflow-wrap: anywhere; }
h2 { font-size: 1.15rem; margin: 1.75rem 0 .5rem; border-bottom: 1px solid #d0d0d7;
  padding-bottom: .25rem; }
.subtitle { color: #55555f; margin: 0 0 1.25rem; }
.verdict { border: 3px solid; border-radius: .5rem; padding: .9rem 1.2rem; margin: 1rem 0 1.5rem; }
.verdict strong { display: block; font-size: 1.6rem; letter-spacing: .02em; }
.verdict span { color: #33333a; }
.verdict-pass { border-color: #1f7a3a; background: #eaf6ee; }
.verdict-pass strong { color: #1f7a3a; }
.verdict-warning { border-color: #a05a00; background: #fff4e0; }
.verdict-warning strong { color: #8a4d00; }
.verdict-error { border-color: #b3261e; background: #fdecea; }
.verdict-error strong { color: #b3261e; }
table.facts { border-collapse: collapse; width: 100%; }
table.facts th, table.facts td { text-align: left; vertical-align: top; padding: .3rem .6rem .3rem 0;
  border-bottom: 1px solid #ececf0; }
table.facts th { width: 11rem; font-weight: 600; color: #33333a; }
table.facts td { overflow-wrap: anywhere; }
ul.findings { list-style: none; padding: 0; margin: 0; }
ul.findings li { padding: .45rem .7rem; margin: 0 0 .4rem; border-left: 4px solid;
  background: #f7f7f9; }
ul.findings li.error { border-color: #b3261e; }
ul.findings li.warning { border-color: #a05a00; }
ul.findings li.info { border-color: #5a5a66; }
.pages { display: block; color: #55555f; font-size: .9em; }
.rule { color: #55555f; font-size: .85em; font-family: ui-monospace, monospace; }
.none { color: #55555f; }
.caption { color: #55555f; font-size: .9em; margin: 0 0 .5rem; }
.table-scroll { overflow-x: auto; }
table.coverage { border-collapse: collapse; font-variant-numeric: tabular-nums; }
table.coverage th, table.coverage td { padding: .25rem .6rem; border-bottom: 1px solid #ececf0;
  text-align: right; white-space: nowrap; }
table.coverage th[scope="row"] { text-align: left; font-weight: 600; color: #33333a; }
table.coverage thead th { border-bottom: 2px solid #d0d0d7; }
table.coverage tfoot th, table.coverage tfoot td { border-top: 2px solid #d0d0d7; font-weight: 600; }
table.coverage td.failed { text-align: left; white-space: normal; color: #b3261e; }
table.coverage .kind { color: #55555f; font-weight: 400; }
footer { margin-top: 2rem; padding-top: .75rem; border-top: 1px solid #d0d0d7; color: #55555f;
  font-size: .85rem; }
@media print {
  @page { margin: 15mm; }
  body { margin: 0; max-width: none; padding: 0; font-size: 10pt; }
  .verdict, li { print-color-adjust: exact; -webkit-print-color-adjust: exact; }
  .verdict, ul.findings li, table.facts tr, table.coverage tr { break-inside: avoid; }
  table.coverage thead { display: table-header-group; }
  h2 { break-after: avoid; }
}
)css";

struct SeverityGroup {
    Severity severity;
    std::string_view heading;
};

constexpr std::array<SeverityGroup, 3> severity_groups{{
    {Severity::error, "Errors"},
    {Severity::warning, "Warnings"},
    {Severity::info, "Notes"},
}};

std::size_t count_of(const CheckResult& check, Severity severity) {
    std::size_t count = 0;
    for (const auto& finding : check.findings) {
        count += finding.severity == severity ? 1 : 0;
    }
    return count;
}

std::string verdict_section(const ExportedReport& exported) {
    const auto verdict = exported.check.verdict;
    const char* headline = verdict == Verdict::pass      ? "Pass"
                           : verdict == Verdict::warning ? "Pass with warnings"
                                                         : "Fail";
    const std::string counts =
        detail::counted(count_of(exported.check, Severity::error), "error", "errors") + ", " +
        detail::counted(count_of(exported.check, Severity::warning), "warning", "warnings") + ", " +
        detail::counted(count_of(exported.check, Severity::info), "note", "notes");
    return "<section class=\"verdict verdict-" + std::string(verdict_name(verdict)) +
           "\" aria-label=\"Verdict\"><strong>" + headline + "</strong><span>" +
           markup_text(counts) + " against " + markup_text(exported.profile.title) +
           "</span></section>\n";
}

std::string facts_section(const ExportedReport& exported) {
    std::string html = "<h2>Facts</h2>\n<table class=\"facts\">\n";
    for (const auto& fact : detail::report_facts(exported.file, exported.report)) {
        html += "<tr><th scope=\"row\">" + markup_text(fact.label) + "</th><td>" +
                markup_text(fact.value) + "</td></tr>\n";
    }
    return html + "</table>\n";
}

std::string findings_section(const CheckResult& check) {
    std::string html = "<h2>Findings</h2>\n";
    if (check.findings.empty()) {
        return html + "<p class=\"none\">Nothing to report.</p>\n";
    }
    for (const auto& group : severity_groups) {
        const std::size_t count = count_of(check, group.severity);
        if (count == 0) {
            continue;
        }
        const std::string name(severity_name(group.severity));
        html += "<h3>" + std::string(group.heading) + " (" + std::to_string(count) +
                ")</h3>\n<ul class=\"findings\">\n";
        for (const auto& finding : check.findings) {
            if (finding.severity != group.severity) {
                continue;
            }
            html += "<li class=\"" + name + "\">" + markup_text(finding.message);
            if (!finding.pages.empty()) {
                std::string pages = detail::pages_text(finding.pages);
                pages[0] = 'P';
                html += "<span class=\"pages\">" + markup_text(pages) + "</span>";
            }
            html += "<span class=\"rule\">" + markup_text(finding.rule) + "</span></li>\n";
        }
        html += "</ul>\n";
    }
    return html;
}

} // namespace

std::string exported_report_html(const ExportedReport& exported) {
    const std::string file = markup_text(exported.file);
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<meta name=\"generator\" content=\"Veltrine " +
                       markup_text(exported.version) +
                       "\">\n<title>Print check: " + markup_text(exported.report.file_name) +
                       "</title>\n<style>" + std::string(style) + "</style>\n</head>\n<body>\n";
    html += "<header>\n<h1>" + markup_text(exported.report.file_name) +
            "</h1>\n<p class=\"subtitle\">Checked against " + markup_text(exported.profile.title) +
            " (" + markup_text(exported.profile.name) + ")</p>\n</header>\n<main>\n";
    html += verdict_section(exported);
    html += facts_section(exported);
    html += findings_section(exported.check);
    html += detail::coverage_section(exported.coverage);
    html += "</main>\n<footer>Checked with Veltrine " + markup_text(exported.version) +
            " against the profile " + markup_text(exported.profile.title) + " on " +
            markup_text(exported.date) + ".<br>" + file + "</footer>\n</body>\n</html>\n";
    return html;
}

} // namespace veltrine::preflight
