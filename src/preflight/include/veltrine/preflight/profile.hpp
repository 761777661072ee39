// Print profiles: which rules a check applies and with what thresholds.
// Profiles are JSON files (see the shape in the project README); three are
// built in. A rule a profile leaves out or sets to false is not applied; a
// level set to "off" is not reported.
#pragma once

#include <veltrine/preflight/finding.hpp>

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltrine::preflight {

// The severity a rule reports at, or nothing when that level is off.
using Level = std::optional<Severity>;

struct ImageResolutionRule {
    // Effective resolution (the lower of x and y) under which a photograph
    // (greyscale or colour) is an error or a warning.
    std::optional<double> error_below_ppi;
    std::optional<double> warning_below_ppi;
    // The same for line art: 1-bit images and image masks.
    std::optional<double> line_art_error_below_ppi;
    std::optional<double> line_art_warning_below_ppi;
};

struct FontRule {
    Level not_embedded;
    Level type3;
    Level unknown_embedding;
};

// Content or images in colour spaces that are not the profile's output:
// RGB and Lab (and calibrated or ICC-based forms of them) for CMYK output.
struct ColourSpaceRule {
    Level level;
};

struct SpotInkRule {
    std::optional<int> max_inks;
    Level too_many;
    Level duplicate_names;
    Level missing_alternate;
    Level conflicting_alternates;
};

struct WhiteOverprintRule {
    Level level;
};

struct HairlineRule {
    double min_width_pt = 0.25;
    Level level;
};

struct PageGeometryRule {
    Level missing_trim;
    double min_bleed_mm = 3.0;
    Level bleed;
    Level mixed_trim_sizes;
};

struct OutputIntentRule {
    Level claim_without_intent;
    Level no_pdfx_claim;
};

struct PrintingAnnotationRule {
    Level level;
};

struct IncompleteInspectionRule {
    Level level;
};

// What a PDF/X claim promises a press, checked within what a report holds:
// the claim the file makes, or the conformance the profile requires (its
// absence then fails the file too).
struct PdfxRule {
    // "PDF/X-1a", "PDF/X-3" or "PDF/X-4"; nothing checks only what files claim.
    std::optional<std::string> require;
    Level level;
};

// Total ink: the sum of the plates at each point of a rendered page, which
// the paper and press of a printing condition take up to a limit.
struct TotalInkRule {
    double max_percent = 300.0;
    // Smaller over-limit areas do not count.
    double min_area_mm2 = 4.0;
    // The resolution the plates are rendered at.
    std::optional<int> dpi;
    // Plates that are no ink on paper (varnish, white, die lines) and stay
    // out of the sum, matched as whole words in any case; the built-in list
    // when left out.
    std::optional<std::vector<std::string>> excluded_inks;
    Level level;
};

// What the press prints: CMYK (RGB and Lab must be converted first), or any
// colour (a press that converts on its own).
enum class Output { cmyk, any };

struct Profile {
    std::string name;
    std::string title;
    Output output = Output::cmyk;
    std::optional<ImageResolutionRule> image_resolution;
    std::optional<FontRule> fonts;
    std::optional<ColourSpaceRule> colour_spaces;
    std::optional<SpotInkRule> spot_inks;
    std::optional<WhiteOverprintRule> white_overprint;
    std::optional<HairlineRule> hairlines;
    std::optional<PageGeometryRule> page_geometry;
    std::optional<OutputIntentRule> output_intent;
    std::optional<PrintingAnnotationRule> printing_annotations;
    std::optional<IncompleteInspectionRule> incomplete_inspection;
    std::optional<PdfxRule> pdfx;
    std::optional<TotalInkRule> total_ink_coverage;
};

// Reads a profile from JSON text; `source` names it in error texts (a file
// name). Every mistake (not JSON, an unknown key or rule, a wrong type, a
// value out of range) is one sentence naming the source and the key.
std::expected<Profile, std::string> parse_profile(std::string_view json_text,
                                                  std::string_view source);

// Reads a profile file.
std::expected<Profile, std::string> read_profile_file(const std::string& path);

// The built-in profiles' names, the default first.
std::span<const std::string_view> builtin_profile_names();

// A built-in profile by name, or nothing.
std::optional<Profile> builtin_profile(std::string_view name);

// A built-in profile when `name_or_path` names one, otherwise the profile
// file at that path.
std::expected<Profile, std::string> load_profile(const std::string& name_or_path);

} // namespace veltrine::preflight
