// What a PDF/X claim promises a press, within what a report can decide: the
// claim the file makes, or the conformance the profile requires.
#include "../page_ranges.hpp"
#include "rules.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>

namespace veltrine::preflight::detail {

namespace {

enum class Family { x1a, x3, x4, x4p };

struct Conformance {
    Family family;
    std::string name; // as findings say it: the claim, or the profile's requirement
};

// The family a claim ("PDF/X-1a:2001", "PDF/X-4p") belongs to; nothing for
// one this check does not verify (PDF/X-1:2001, X-2, X-5, X-6).
std::optional<Family> family_of(std::string_view claim) {
    if (claim.starts_with("PDF/X-1a")) {
        return Family::x1a;
    }
    if (claim.starts_with("PDF/X-3")) {
        return Family::x3;
    }
    if (claim == "PDF/X-4p" || claim.starts_with("PDF/X-4p:")) {
        return Family::x4p;
    }
    if (claim == "PDF/X-4" || claim.starts_with("PDF/X-4:")) {
        return Family::x4;
    }
    return std::nullopt;
}

bool is_pdfx_4(Family family) {
    return family == Family::x4 || family == Family::x4p;
}

// Boxes a rounding apart still nest.
constexpr double box_tolerance_pt = 0.01;

// How far `inner` reaches outside `outer`, in points (0 when it lies within).
double overhang(const inspector::PdfBox& inner, const inspector::PdfBox& outer) {
    return std::max({outer.x - inner.x, outer.y - inner.y,
                     (inner.x + inner.width) - (outer.x + outer.width),
                     (inner.y + inner.height) - (outer.y + outer.height), 0.0});
}

class PdfxCheck {
public:
    PdfxCheck(const Report& report, const Conformance& conformance, const Level& level,
              Findings& findings)
        : report_(report), conformance_(conformance), level_(level), findings_(findings) {}

    void run() {
        encryption();
        trailer_id();
        trapped();
        output_intent();
        page_boxes();
        fonts();
        if (conformance_.family == Family::x1a) {
            colour();
        }
        if (!is_pdfx_4(conformance_.family)) {
            transparency();
        }
        version_metadata();
        javascript();
        annotations();
    }

private:
    void add(std::string_view rule, std::string message, inspector::PageList pages = {},
             std::vector<RecordRef> refs = {}) {
        add_finding(findings_, rule, level_, std::move(message), std::move(pages), std::move(refs));
    }

    [[nodiscard]] const std::string& name() const { return conformance_.name; }

    void encryption() {
        if (report_.encrypted) {
            add(rule_id::pdfx_encrypted, "The file is encrypted, which " + name() + " forbids.");
        }
    }

    void trailer_id() {
        if (!report_.trailer_id) {
            add(rule_id::pdfx_trailer_id,
                "The file's trailer has no ID (two byte strings), which " + name() + " requires.");
        }
    }

    void trapped() {
        const auto& trapped = report_.metadata.trapped;
        if (!trapped) {
            add(rule_id::pdfx_trapped, "The document information does not say whether the file "
                                       "is trapped; " +
                                           name() + " requires Trapped True or False.");
        } else if (*trapped != "True" && *trapped != "False") {
            add(rule_id::pdfx_trapped, "The document information says Trapped \"" + *trapped +
                                           "\"; " + name() + " requires True or False.");
        }
    }

    void output_intent() {
        std::vector<const inspector::OutputIntent*> intents;
        for (const auto& intent : report_.output_intents) {
            if (intent.subtype == "GTS_PDFX") {
                intents.push_back(&intent);
            }
        }
        if (intents.empty()) {
            // A claim without the intent is the output-intent rule's finding.
            if (!report_.pdf_x_claim) {
                add(rule_id::pdfx_output_intent,
                    "The file has no PDF/X output intent; " + name() + " requires exactly one.");
            }
            return;
        }
        if (intents.size() > 1) {
            add(rule_id::pdfx_output_intent, "The file has " + std::to_string(intents.size()) +
                                                 " PDF/X output intents; " + name() +
                                                 " allows exactly one.");
        }
        const auto& intent = *intents.front();
        if (!intent.identifier) {
            add(rule_id::pdfx_output_intent,
                "The PDF/X output intent has no OutputConditionIdentifier, which " + name() +
                    " requires.");
        }
        if (intent.embedded_profile) {
            return;
        }
        if (conformance_.family == Family::x4) {
            add(rule_id::pdfx_output_intent,
                "The PDF/X output intent does not embed its ICC profile, which " + name() +
                    " requires.");
        } else if (conformance_.family == Family::x4p) {
            if (!intent.external_profile) {
                add(rule_id::pdfx_output_intent,
                    "The PDF/X output intent neither embeds nor references an ICC profile; " +
                        name() + " requires one of the two.");
            }
        } else if (!intent.registry) {
            add(rule_id::pdfx_output_intent,
                "The PDF/X output intent embeds no ICC profile and names no registry, so its "
                "printing condition cannot be a registered one; " +
                    name() + " then requires the profile embedded.");
        }
    }

    void page_boxes() {
        inspector::PageList no_trim;
        std::vector<RecordRef> no_trim_refs;
        inspector::PageList outside;
        std::vector<RecordRef> outside_refs;
        double worst = 0.0;
        for (std::size_t index = 0; index < report_.pages.size(); ++index) {
            const auto& page = report_.pages[index];
            if (!page.trim_box && !page.art_box) {
                no_trim.push_back(page.number);
                no_trim_refs.push_back({"page", index});
            }
            double reach = 0.0;
            if (page.bleed_box) {
                reach = std::max(reach, overhang(*page.bleed_box, page.media_box));
            }
            if (page.trim_box) {
                reach = std::max(reach, overhang(*page.trim_box, page.bleed_box ? *page.bleed_box
                                                                                : page.media_box));
            }
            if (reach > box_tolerance_pt) {
                outside.push_back(page.number);
                outside_refs.push_back({"page", index});
                worst = std::max(worst, reach);
            }
        }
        if (!no_trim.empty()) {
            add(rule_id::pdfx_page_boxes,
                counted(no_trim.size(), "page has", "pages have") +
                    " neither a TrimBox nor an ArtBox (" + pages_text(no_trim) + "); " + name() +
                    " requires one on every page.",
                no_trim, std::move(no_trim_refs));
        }
        if (!outside.empty()) {
            add(rule_id::pdfx_page_boxes,
                "The page boxes do not nest" + on_pages(outside) + ": a box reaches up to " +
                    number_text(worst) + " pt outside the one that must hold it; " + name() +
                    " requires the TrimBox within the BleedBox within the MediaBox.",
                outside, std::move(outside_refs));
        }
    }

    void fonts() {
        std::vector<std::string> names;
        std::vector<RecordRef> refs;
        inspector::PageList pages;
        for (std::size_t index = 0; index < report_.fonts.size(); ++index) {
            const auto& font = report_.fonts[index];
            if (font.subtype != "Type3" && font.embedded == false) {
                names.push_back(font.name);
                refs.push_back({"font", index});
                pages.insert(pages.end(), font.pages.begin(), font.pages.end());
            }
        }
        if (names.empty()) {
            return;
        }
        pages = sorted_pages(std::move(pages));
        add(rule_id::pdfx_fonts,
            counted(names.size(), "font is", "fonts are") + " not embedded (" + names_text(names) +
                ")" + on_pages(pages) + "; " + name() + " requires every font embedded.",
            pages, std::move(refs));
    }

    void colour() {
        std::set<std::string> spaces;
        inspector::PageList pages;
        std::vector<RecordRef> refs;
        const auto rgb_or_lab = [](std::string_view space) {
            return space == "RGB" || space == "DeviceRGB" || space == "CalRGB" || space == "Lab";
        };
        for (const auto& space : report_.color_spaces) {
            if (rgb_or_lab(space)) {
                spaces.insert(space == "RGB" ? "DeviceRGB" : space);
            }
        }
        for (const auto& colour : report_.colors) {
            if (rgb_or_lab(colour.space)) {
                spaces.insert(colour.space == "RGB" ? "DeviceRGB" : colour.space);
                pages.insert(pages.end(), colour.pages.begin(), colour.pages.end());
            }
        }
        for (std::size_t index = 0; index < report_.images.size(); ++index) {
            const auto& image = report_.images[index];
            if (image.color_space && rgb_or_lab(*image.color_space)) {
                spaces.insert(*image.color_space == "RGB" ? "DeviceRGB" : *image.color_space);
                refs.push_back({"image", index});
                pages.push_back(image.page);
            }
        }
        for (const auto& icc : report_.icc_based_profiles) {
            std::string space;
            for (const char letter : icc.profile.color_space.value_or("")) {
                if (letter != ' ') {
                    space.push_back(
                        static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
                }
            }
            if (icc.role == "ICCBased" && space != "CMYK") {
                spaces.insert("ICCBased " + (space.empty() ? std::string("(unknown)") : space));
                pages.insert(pages.end(), icc.pages.begin(), icc.pages.end());
            }
        }
        if (spaces.empty()) {
            return;
        }
        pages = sorted_pages(std::move(pages));
        add(rule_id::pdfx_colour,
            "The file uses " + names_text({spaces.begin(), spaces.end()}) + on_pages(pages) + "; " +
                name() + " allows only CMYK, grey and spot colour.",
            pages, std::move(refs));
    }

    void transparency() {
        if (report_.transparency.empty()) {
            return;
        }
        std::set<std::string> kinds;
        inspector::PageList pages;
        for (const auto& use : report_.transparency) {
            pages.push_back(use.page);
            if (use.kind == "soft_mask") {
                kinds.insert("soft masks");
            } else if (use.kind == "group") {
                kinds.insert("transparency groups");
            } else if (use.kind == "blend_mode") {
                kinds.insert("blend mode " + use.detail.value_or("?"));
            } else {
                kinds.insert("alpha " + use.detail.value_or("?"));
            }
        }
        pages = sorted_pages(std::move(pages));
        add(rule_id::pdfx_transparency,
            "The content uses transparency (" + names_text({kinds.begin(), kinds.end()}) + ")" +
                on_pages(pages) + ", which " + name() + " forbids.",
            pages);
    }

    void version_metadata() {
        const auto& info = report_.metadata.gts_pdfx_version;
        const auto xmp_entry = report_.metadata.xmp_fields.find("pdfxid:GTS_PDFXVersion");
        const std::optional<std::string> xmp = xmp_entry == report_.metadata.xmp_fields.end()
                                                   ? std::nullopt
                                                   : std::optional<std::string>(xmp_entry->second);
        if (is_pdfx_4(conformance_.family) && !xmp) {
            add(rule_id::pdfx_version_metadata,
                "The XMP metadata does not state pdfxid:GTS_PDFXVersion; " + name() +
                    " requires it there.");
        }
        if (!is_pdfx_4(conformance_.family) && !info) {
            add(rule_id::pdfx_version_metadata,
                "The document information has no GTS_PDFXVersion; " + name() +
                    " requires it there.");
        }
        if (info && xmp && *info != *xmp) {
            add(rule_id::pdfx_version_metadata, "The document information says " + *info +
                                                    " but the XMP metadata says " + *xmp +
                                                    "; the two must agree.");
        }
    }

    void javascript() {
        std::set<std::string> places;
        inspector::PageList pages;
        for (const auto& action : report_.actions) {
            if (action.type != "JavaScript") {
                continue;
            }
            if (action.page) {
                pages.push_back(*action.page);
            }
            places.insert(trigger_text(action.trigger));
        }
        if (places.empty()) {
            return;
        }
        pages = sorted_pages(std::move(pages));
        add(rule_id::pdfx_javascript,
            "The file holds JavaScript (" + names_text({places.begin(), places.end()}) + ")" +
                on_pages(pages) + ", which " + name() + " forbids.",
            pages);
    }

    static std::string trigger_text(std::string_view trigger) {
        static const std::map<std::string_view, std::string_view> texts = {
            {"open_action", "run on opening"},         {"document_script", "document scripts"},
            {"document_event", "document events"},     {"page_event", "page events"},
            {"annotation", "annotation actions"},      {"annotation_event", "annotation events"},
            {"form_field_event", "form field events"},
        };
        const auto found = texts.find(trigger);
        return std::string(found == texts.end() ? trigger : found->second);
    }

    void annotations() {
        // The bleed area; without a BleedBox the trim, art or crop box.
        static constexpr std::array<std::string_view, 2> marks = {"PrinterMark", "TrapNet"};
        auto selected = select_printing_annotations(
            report_,
            [](const inspector::PageInfo& page) {
                return page.bleed_box  ? *page.bleed_box
                       : page.trim_box ? *page.trim_box
                       : page.art_box  ? *page.art_box
                                       : page.crop_box;
            },
            marks);
        if (selected.refs.empty()) {
            return;
        }
        const std::size_t count = selected.refs.size();
        add(rule_id::pdfx_annotations,
            counted(count, "annotation that prints lies", "annotations that print lie") +
                " inside the bleed area (" + names_text(selected.kinds) + ")" +
                on_pages(selected.pages) + "; " + name() +
                " allows only printer's marks and trap networks there.",
            selected.pages, std::move(selected.refs));
    }

    const Report& report_;
    const Conformance& conformance_;
    const Level& level_;
    Findings& findings_;
};

} // namespace

void check_pdfx(const Report& report, const PdfxRule& rule, Findings& findings) {
    const bool claims = report.pdf_x_claim.has_value();
    const std::string claim = report.pdf_x_claim.value_or("");
    const auto claimed = claims ? family_of(claim) : std::nullopt;
    const std::string required_name = rule.require.value_or("");
    const auto required = rule.require ? family_of(required_name) : std::nullopt;
    if (rule.require && !(claimed && claim.starts_with(required_name))) {
        add_finding(
            findings, rule_id::pdfx_conformance, rule.level,
            claims ? "The file claims " + claim + "; this profile requires " + required_name + "."
                   : "The file makes no PDF/X claim; this profile requires " + required_name + ".",
            {}, {});
    }
    if (claims && !claimed && rule.level) {
        add_finding(findings, rule_id::pdfx_conformance, Level{Severity::info},
                    "The file claims " + claim +
                        "; only PDF/X-1a, PDF/X-3 and PDF/X-4 claims are verified.",
                    {}, {});
    }
    std::optional<Conformance> checked;
    if (claimed) {
        checked = Conformance{*claimed, claim};
    } else if (required) {
        checked = Conformance{*required, required_name};
    }
    if (checked) {
        PdfxCheck(report, *checked, rule.level, findings).run();
    }
}

} // namespace veltrine::preflight::detail
