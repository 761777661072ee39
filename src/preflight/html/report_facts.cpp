#include "html/report_facts.hpp"

#include "page_ranges.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

namespace veltrine::preflight::detail {

namespace {

using inspector::DocumentInspection;
using inspector::PageInfo;
using inspector::PageList;
using inspector::PdfBox;

constexpr double millimetres_per_point = 25.4 / 72.0;

// The finished size of a page in millimetres, to half a millimetre, and the
// box it is taken from.
std::pair<std::pair<double, double>, std::string> finished_size(const PageInfo& page) {
    const PdfBox& box = page.trim_box  ? *page.trim_box
                        : page.art_box ? *page.art_box
                                       : page.crop_box;
    const char* name = page.trim_box ? "trim box" : page.art_box ? "art box" : "crop box";
    const auto half_mm = [&](double points) {
        return std::round(std::abs(points) * page.user_unit * millimetres_per_point * 2.0) / 2.0;
    };
    return {{half_mm(box.width), half_mm(box.height)}, name};
}

std::string page_sizes(const DocumentInspection& report) {
    std::map<std::pair<std::pair<double, double>, std::string>, PageList> sizes;
    for (const auto& page : report.pages) {
        sizes[finished_size(page)].push_back(page.number);
    }
    std::string text;
    for (const auto& [size, pages] : sizes) {
        text += text.empty() ? "" : "; ";
        text += number_text(size.first.first, 1) + " \u00D7 " + number_text(size.first.second, 1) +
                " mm (" + size.second + ")";
        if (sizes.size() > 1) {
            text += " on " + pages_text(pages);
        }
    }
    return text.empty() ? "None" : text;
}

template <typename HasBox>
std::string box_presence(const DocumentInspection& report, const char* name, HasBox has_box) {
    PageList pages;
    for (const auto& page : report.pages) {
        if (has_box(page)) {
            pages.push_back(page.number);
        }
    }
    if (pages.empty()) {
        return std::string("no ") + name;
    }
    if (pages.size() == report.pages.size()) {
        return std::string(name) + " on every page";
    }
    return std::string(name) + " on " + pages_text(pages);
}

std::string boxes(const DocumentInspection& report) {
    std::string text =
        box_presence(report, "TrimBox", [](const PageInfo& page) { return page.trim_box; }) + "; " +
        box_presence(report, "BleedBox", [](const PageInfo& page) { return page.bleed_box; }) +
        "; " + box_presence(report, "ArtBox", [](const PageInfo& page) { return page.art_box; });
    std::optional<double> least_bleed;
    for (const auto& page : report.pages) {
        if (const auto& margins = page.bleed_margins) {
            const double least = std::min(
                {margins->left_mm, margins->right_mm, margins->top_mm, margins->bottom_mm});
            least_bleed = least_bleed ? std::min(*least_bleed, least) : least;
        }
    }
    if (least_bleed) {
        text += "; least bleed " + number_text(*least_bleed, 1) + " mm";
    }
    return text;
}

std::string output_intent(const DocumentInspection& report) {
    if (report.output_intent) {
        return *report.output_intent;
    }
    for (const auto& intent : report.output_intents) {
        for (const auto& text : {intent.identifier, intent.condition, intent.info}) {
            if (text && !text->empty()) {
                return *text;
            }
        }
    }
    return report.output_intents.empty() ? "None" : "Unnamed";
}

std::optional<std::string> xmp_field(const DocumentInspection& report, const char* name) {
    const auto found = report.metadata.xmp_fields.find(name);
    if (found == report.metadata.xmp_fields.end() || found->second.empty()) {
        return std::nullopt;
    }
    return found->second;
}

std::string pdf_a_claim(const DocumentInspection& report) {
    const auto part = xmp_field(report, "pdfaid:part");
    if (!part) {
        return "No claim";
    }
    std::string conformance = xmp_field(report, "pdfaid:conformance").value_or("");
    std::transform(conformance.begin(), conformance.end(), conformance.begin(),
                   [](unsigned char letter) { return static_cast<char>(std::tolower(letter)); });
    return "PDF/A-" + *part + conformance;
}

std::string pdf_ua_claim(const DocumentInspection& report) {
    const auto part = xmp_field(report, "pdfuaid:part");
    return part ? "PDF/UA-" + *part : "No claim";
}

std::string spot_inks(const DocumentInspection& report) {
    std::vector<std::string> names;
    names.reserve(report.spot_inks.size());
    for (const auto& ink : report.spot_inks) {
        names.push_back(ink.name);
    }
    return names.empty() ? "None" : names_text(names, 12);
}

std::string fonts(const DocumentInspection& report) {
    if (report.fonts.empty()) {
        return "None";
    }
    std::vector<std::string> not_embedded;
    std::size_t unknown = 0;
    for (const auto& font : report.fonts) {
        if (!font.embedded) {
            ++unknown;
        } else if (!*font.embedded) {
            not_embedded.push_back(font.name);
        }
    }
    std::string text = counted(report.fonts.size(), "font", "fonts");
    if (not_embedded.empty() && unknown == 0) {
        return text + ", all embedded";
    }
    if (!not_embedded.empty()) {
        text += ", " + std::to_string(not_embedded.size()) +
                " not embedded: " + names_text(not_embedded);
    }
    if (unknown > 0) {
        text += ", " + std::to_string(unknown) + " of unknown embedding";
    }
    return text;
}

std::string images(const DocumentInspection& report) {
    if (report.images.empty()) {
        return "None";
    }
    std::string text = counted(report.images.size(), "image", "images");
    std::optional<double> lowest;
    PageList pages;
    for (const auto& image : report.images) {
        if (!image.effective_ppi_x || !image.effective_ppi_y) {
            continue;
        }
        const double ppi = std::min(*image.effective_ppi_x, *image.effective_ppi_y);
        const double rounded = std::round(ppi);
        if (!lowest || rounded < *lowest) {
            lowest = rounded;
            pages.clear();
        }
        if (rounded == *lowest) {
            pages.push_back(image.page);
        }
    }
    if (lowest) {
        text += ", lowest effective resolution " + number_text(*lowest, 0) + " ppi" +
                on_pages(sorted_pages(pages));
    }
    return text;
}

std::string listed(const std::vector<std::string>& names) {
    if (names.empty()) {
        return "None";
    }
    std::string text;
    for (const auto& name : names) {
        text += text.empty() ? "" : ", ";
        text += name;
    }
    return text;
}

} // namespace

std::vector<Fact> report_facts(const std::string& file, const DocumentInspection& report) {
    return {
        {"File", file},
        {"PDF version", report.pdf_version},
        {"Pages", std::to_string(report.pages.size())},
        {"Page size", page_sizes(report)},
        {"Page boxes", boxes(report)},
        {"Output intent", output_intent(report)},
        {"PDF/X", report.pdf_x_claim.value_or("No claim")},
        {"PDF/A", pdf_a_claim(report)},
        {"PDF/UA", pdf_ua_claim(report)},
        {"Spot inks", spot_inks(report)},
        {"Fonts", fonts(report)},
        {"Images", images(report)},
        {"Colour spaces", listed(report.color_spaces)},
        {"Inspection", report.inspection_complete ? "Complete" : "Incomplete: see the findings"},
    };
}

} // namespace veltrine::preflight::detail
