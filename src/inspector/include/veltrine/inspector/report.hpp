// The inspection report: what one PDF declares and what its content uses.
//
// Every record owns its data by value, so a report outlives the loaded
// document and can be moved to another thread. The JSON form (report_json.hpp)
// writes the members in the order they are declared here.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltrine::inspector {

// Page numbers are 1-based, in page-tree order.
using PageNumber = std::uint32_t;
// Ascending, without repeats.
using PageList = std::vector<PageNumber>;

struct PdfBox {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    friend bool operator==(const PdfBox&, const PdfBox&) = default;
};

// Distances from the trim box outwards to the bleed box, in millimetres.
struct BleedMargins {
    double left_mm = 0.0;
    double right_mm = 0.0;
    double top_mm = 0.0;
    double bottom_mm = 0.0;
};

struct IccProfile {
    std::optional<std::string> description;
    std::optional<std::string> color_space;
    std::optional<std::string> device_class;
    std::optional<std::string> version;
    std::uint64_t size_bytes = 0;
    std::string fingerprint; // SHA-256, 64 lowercase hex digits
};

struct OutputIntent {
    std::optional<std::string> subtype;
    std::optional<std::string> identifier;
    std::optional<std::string> condition;
    std::optional<std::string> info;
    std::optional<std::string> registry;
    bool embedded_profile = false;
    bool external_profile = false;
    std::optional<IccProfile> profile;
};

struct IccBasedProfile {
    std::string role; // "DefaultCMYK", "DefaultRGB", "DefaultGray" or "ICCBased"
    IccProfile profile;
    PageList pages;
};

struct DocumentMetadata {
    std::optional<std::string> title;
    std::optional<std::string> author;
    std::optional<std::string> subject;
    std::optional<std::string> keywords;
    std::optional<std::string> creator;
    std::optional<std::string> producer;
    std::optional<std::string> created;
    std::optional<std::string> modified;
    std::optional<std::string> trapped;
    // Info's own GTS_PDFXVersion (the XMP one is among xmp_fields).
    std::optional<std::string> gts_pdfx_version;
    std::optional<std::string> language;
    bool xmp_present = false;
    // Qualified property name -> value; std::map keeps the keys in byte order.
    std::map<std::string, std::string> xmp_fields;
};

struct PageInfo {
    PageNumber number = 0;
    double user_unit = 1.0;
    std::int64_t rotation = 0;
    PdfBox media_box;
    PdfBox crop_box;
    std::optional<PdfBox> trim_box;
    std::optional<PdfBox> bleed_box;
    std::optional<PdfBox> art_box;
    std::optional<BleedMargins> bleed_margins;
};

struct SpotAlternate {
    std::string space;
    std::vector<double> components;
};

struct SpotInk {
    std::string name;
    std::string kind;
    PageList pages;
    std::optional<SpotAlternate> alternate;
    // Further alternates the same name is given elsewhere in the document
    // (another colour space naming the same ink with other values): the
    // plate and the proof disagree. Empty when every definition agrees.
    std::vector<SpotAlternate> other_alternates;
};

struct FontResource {
    std::string name;
    std::optional<bool> embedded;
    PageList pages;
    // The font dictionary's /Subtype without the slash ("Type1", "TrueType",
    // "Type0", "Type3", ...), when it names one.
    std::optional<std::string> subtype;
};

struct ImageResource {
    PageNumber page = 0;
    std::string name;
    std::int64_t width_px = 0;
    std::int64_t height_px = 0;
    std::optional<std::string> color_space;
    std::optional<double> effective_ppi_x;
    std::optional<double> effective_ppi_y;
    std::optional<PdfBox> bbox;
    // Placed with BI … ID … EI in the content instead of as an XObject.
    bool inline_image = false;
    // Bits per colour component (1 for line art); absent when not given.
    std::optional<std::int64_t> bits_per_component;
    // A stencil mask (/ImageMask true): one bit per pixel, painted in the
    // current colour.
    bool image_mask = false;
};

struct ColorValue {
    std::string label;
    std::string space;
    std::vector<double> components;
    PageList pages;
};

struct SpotPath {
    PageNumber page = 0;
    std::string ink;
    std::string paint; // "Fill" or "Stroke"
    PdfBox bbox;
    std::optional<double> line_width_pt;
    bool overprint = false;
    double tint = 0.0;
};

struct ColorRegion {
    PageNumber page = 0;
    std::string space;
    std::vector<double> components;
    std::string paint; // "Fill" or "Stroke"
    PdfBox bbox;
    std::optional<double> line_width_pt;
    bool overprint = false;
};

// An annotation whose appearance prints (its Print flag set and Hidden not,
// no pop-up, with a normal appearance that has an area): it lands on the
// plate though no page content shows it.
struct PrintingAnnotation {
    PageNumber page = 0;
    std::string kind; // its /Subtype without the slash: "Stamp", "Widget", "Text", ...
    PdfBox bbox;      // its /Rect in default user space
};

// Transparency a page's content uses: what PDF/X-1a and PDF/X-3 forbid.
struct TransparencyUse {
    PageNumber page = 0;
    std::string kind; // "soft_mask", "blend_mode", "constant_alpha" or "group"
    // The blend mode's name or the alpha value; nothing for the other kinds.
    std::optional<std::string> detail;

    friend auto operator<=>(const TransparencyUse&, const TransparencyUse&) = default;
};

// An action the document holds: a script or what a click or an event does.
struct ActionUse {
    std::string type;    // its /S: "JavaScript", "URI", "Launch", ...
    std::string trigger; // "open_action", "document_script", "document_event",
                         // "page_event", "annotation", "annotation_event" or
                         // "form_field_event"
    std::optional<PageNumber> page;

    friend auto operator<=>(const ActionUse&, const ActionUse&) = default;
};

struct DocumentInspection {
    std::string file_name;
    std::string pdf_version;
    std::optional<std::string> pdf_x_claim;
    std::optional<std::string> output_intent;
    std::vector<OutputIntent> output_intents;
    std::vector<IccBasedProfile> icc_based_profiles;
    DocumentMetadata metadata;
    std::vector<PageInfo> pages;
    std::vector<std::string> color_spaces;
    std::vector<SpotInk> spot_inks;
    std::vector<FontResource> fonts;
    std::vector<ImageResource> images;
    std::vector<ColorValue> colors;
    std::vector<SpotPath> spot_paths;
    std::vector<ColorRegion> color_regions;
    std::vector<PrintingAnnotation> printing_annotations;
    bool encrypted = false;
    // The trailer's two ID strings in lowercase hex, when it has them.
    std::optional<std::vector<std::string>> trailer_id;
    std::vector<TransparencyUse> transparency;
    std::vector<ActionUse> actions;
    bool inspection_complete = true;
    std::vector<std::string> limitations;
};

// The notes every report carries at the end of `limitations`, whatever the
// file: they say what the engine never looks at, not what this file hid.
std::span<const std::string_view> standing_notes();

} // namespace veltrine::inspector
