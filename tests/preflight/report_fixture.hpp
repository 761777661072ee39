// Small reports for the rules' tests: an A4 page with 3 mm bleed and nothing
// on it, in a file that keeps its PDF/X-4 claim's promises, and builders for
// the records the rules read.
#pragma once

#include <veltrine/inspector/report.hpp>
#include <veltrine/preflight/check_report.hpp>

#include <algorithm>

namespace veltrine::preflight::testing {

using inspector::DocumentInspection;

// Builds inspection records by hand, so a test can state just the values its rule reads. A test
// usually starts from clean_report, which fills its pages through a4_page, and then overwrites or
// appends single records made by the builders below. The fields are plain data that nothing keeps
// in step: a test that changes a box must also change the bleed margins if they matter.
inline inspector::PageInfo a4_page(inspector::PageNumber number) {
    inspector::PageInfo page;
    page.number = number;
    page.media_box = {0, 0, 612, 858};
    page.crop_box = page.media_box;
    // Points, as x, y, width and height: 595.28 by 841.89 is 210 by 297 mm, and the offset of 8.5
    // is about 3 mm.
    page.trim_box = inspector::PdfBox{8.5, 8.5, 595.28, 841.89};
    page.bleed_box = page.media_box;
    // Millimetres, unlike the boxes.
    page.bleed_margins = inspector::BleedMargins{3, 3, 3, 3};
    return page;
}

inline DocumentInspection clean_report(inspector::PageNumber pages = 1) {
    DocumentInspection report;
    report.file_name = "clean.pdf";
    report.pdf_version = "PDF 1.6";
    report.pdf_x_claim = "PDF/X-4";
    report.metadata.trapped = "False";
    report.metadata.xmp_fields["pdfxid:GTS_PDFXVersion"] = "PDF/X-4";
    report.trailer_id = {{"0123456789abcdef", "0123456789abcdef"}};
    // Clearing this list is how a test makes the PDF/X claim lack its intent.
    report.output_intents.push_back({.subtype = "GTS_PDFX",
                                     .identifier = "FOGRA39",
                                     .condition = {},
                                     .info = {},
                                     .registry = {},
                                     .embedded_profile = true,
                                     .external_profile = false,
                                     .profile = {}});
    // Page numbers start at 1 and vector indexes at 0, so page 1 is pages[0]. Zero pages gives an
    // empty list.
    for (inspector::PageNumber number = 1; number <= pages; ++number) {
        report.pages.push_back(a4_page(number));
    }
    // Standing notes belong to a clean report too, so a rule must not take their presence as a
    // sign of an incomplete inspection.
    report.limitations.assign(inspector::standing_notes().begin(),
                              inspector::standing_notes().end());
    return report;
}

// The resolution is stored as given and is not worked out from the 100 by 100 pixels.
inline inspector::ImageResource image(inspector::PageNumber page, double ppi_x, double ppi_y) {
    inspector::ImageResource record;
    record.page = page;
    record.name = "Im" + std::to_string(page);
    record.width_px = 100;
    record.height_px = 100;
    record.color_space = "DeviceCMYK";
    record.effective_ppi_x = ppi_x;
    record.effective_ppi_y = ppi_y;
    // Eight bits keep the image out of the line-art rules; a test sets 1 bit or image_mask to get
    // in.
    record.bits_per_component = 8;
    return record;
}

// The defaults describe a fill without overprint; strokes pass their own paint and width.
inline inspector::ColorRegion region(inspector::PageNumber page, std::string space,
                                     std::vector<double> components, std::string paint = "Fill",
                                     std::optional<double> width = std::nullopt,
                                     bool overprint = false) {
    return {.page = page,
            .space = std::move(space),
            .components = std::move(components),
            .paint = std::move(paint),
            .bbox = {10, 10, 100, 100},
            .line_width_pt = width,
            .overprint = overprint};
}

// Leaving out the alternate gives a CMYK one, while an explicit std::nullopt makes an ink that has
// none.
inline inspector::SpotInk
spot(std::string name, std::optional<inspector::SpotAlternate> alternate = inspector::SpotAlternate{
                           "DeviceCMYK", {0, 0.2, 1, 0}}) {
    return {.name = std::move(name),
            .kind = "Separation",
            .pages = {1},
            .alternate = std::move(alternate),
            .other_alternates = {}};
}

// The ids of the findings, in order.
inline std::vector<std::string> rules_of(const CheckResult& result) {
    std::vector<std::string> rules;
    for (const auto& finding : result.findings) {
        rules.push_back(finding.rule);
    }
    return rules;
}

} // namespace veltrine::preflight::testing
