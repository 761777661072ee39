// What a check finds in one report: findings, each with its rule, severity,
// sentence, pages and the report records that show it, and the verdict.
#pragma once

#include <veltrine/inspector/report.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veltrine::preflight {

enum class Severity { info, warning, error };

std::string_view severity_name(Severity severity);

// A record of the report: `kind` names its list ("image" for `images`,
// "font", "spot_ink", "spot_path", "color_region", "page",
// "printing_annotation") and `index` is its 0-based place in that list;
// "ink_region" indexes the check result's own `ink_regions`.
struct RecordRef {
    std::string kind;
    std::size_t index = 0;

    friend bool operator==(const RecordRef&, const RecordRef&) = default;
};

struct Finding {
    std::string rule;
    Severity severity = Severity::warning;
    std::string message; // one sentence, naming the numbers that matter
    inspector::PageList pages;
    std::vector<RecordRef> refs;
};

// A file's verdict: its worst finding's severity, or pass when nothing worse
// than info was found.
enum class Verdict { pass, warning, error };

std::string_view verdict_name(Verdict verdict);

// An area of a page where the total ink passes the profile's limit, in PDF
// points (the page's default user space).
struct InkRegion {
    inspector::PageNumber page = 0;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    friend bool operator==(const InkRegion&, const InkRegion&) = default;
};

struct CheckResult {
    Verdict verdict = Verdict::pass;
    std::vector<Finding> findings;      // errors first, then warnings, then info
    std::vector<InkRegion> ink_regions; // what "ink_region" refs point at
};

} // namespace veltrine::preflight
