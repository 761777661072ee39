/*
 * Turns a finished DocumentInspection into one JSON object. report_to_json owns the writer and
 * fixes the order of the top-level keys, passing the writer by reference to a helper for each
 * record type, while write_list runs such a helper over a vector. Each helper writes exactly one
 * value, so it can follow a key or stand in an array. Fixed keys are written even when there is
 * nothing to tell, with an absent optional as null and an empty vector as [].
 */
#include "json/json_writer.hpp"

#include <veltrine/inspector/report_json.hpp>

namespace veltrine::inspector {

namespace {

// An empty list comes out as [], not null. The numbers keep the order of the vector, which is
// ascending where page_list built it from a PageSet.
void write_pages(JsonWriter& json, const PageList& pages) {
    json.begin_array();
    for (const PageNumber page : pages) {
        json.unsigned_integer(page);
    }
    json.end_array();
}

// A non-finite number becomes null in its place, so positions still match the components: 0.1,
// NaN, 0.3 gives [0.1,null,0.3].
void write_numbers(JsonWriter& json, const std::vector<double>& numbers) {
    json.begin_array();
    for (const double number : numbers) {
        json.number(number);
    }
    json.end_array();
}

void write_strings(JsonWriter& json, const std::vector<std::string>& texts) {
    json.begin_array();
    for (const auto& text : texts) {
        json.string(text);
    }
    json.end_array();
}

void write_box(JsonWriter& json, const PdfBox& box) {
    json.begin_object();
    json.key("x");
    json.number(box.x);
    json.key("y");
    json.number(box.y);
    json.key("width");
    json.number(box.width);
    json.key("height");
    json.number(box.height);
    json.end_object();
}

// An absent box stays null instead of falling back to another box, so a reader can tell that none
// was recorded.
void write_optional_box(JsonWriter& json, const std::optional<PdfBox>& box) {
    if (box) {
        write_box(json, *box);
    } else {
        json.null();
    }
}

// The four margins are present or absent together: without a value the whole object is null, not
// an object of four nulls.
void write_bleed_margins(JsonWriter& json, const std::optional<BleedMargins>& margins) {
    if (!margins) {
        json.null();
        return;
    }
    json.begin_object();
    json.key("left_mm");
    json.number(margins->left_mm);
    json.key("right_mm");
    json.number(margins->right_mm);
    json.key("top_mm");
    json.number(margins->top_mm);
    json.key("bottom_mm");
    json.number(margins->bottom_mm);
    json.end_object();
}

// Shared by output intents and ICC-based profiles, so a key changed here changes in both parts of
// the report. The four texts may each be null, while size and fingerprint are written in every
// case.
void write_icc_profile(JsonWriter& json, const IccProfile& profile) {
    json.begin_object();
    json.key("description");
    json.optional_string(profile.description);
    json.key("color_space");
    json.optional_string(profile.color_space);
    json.key("device_class");
    json.optional_string(profile.device_class);
    json.key("version");
    json.optional_string(profile.version);
    json.key("size_bytes");
    json.unsigned_integer(profile.size_bytes);
    json.key("fingerprint");
    json.string(profile.fingerprint);
    json.end_object();
}

void write_output_intent(JsonWriter& json, const OutputIntent& intent) {
    json.begin_object();
    json.key("subtype");
    json.optional_string(intent.subtype);
    json.key("identifier");
    json.optional_string(intent.identifier);
    json.key("condition");
    json.optional_string(intent.condition);
    json.key("info");
    json.optional_string(intent.info);
    json.key("registry");
    json.optional_string(intent.registry);
    json.key("embedded_profile");
    json.boolean(intent.embedded_profile);
    json.key("external_profile");
    json.boolean(intent.external_profile);
    json.key("profile");
    // A null here does not contradict embedded_profile being true: the flag and the profile are
    // separate fields of the intent, each written as found.
    if (intent.profile) {
        write_icc_profile(json, *intent.profile);
    } else {
        json.null();
    }
    json.end_object();
}

void write_icc_based_profile(JsonWriter& json, const IccBasedProfile& use) {
    json.begin_object();
    json.key("role");
    json.string(use.role);
    json.key("profile");
    write_icc_profile(json, use.profile);
    json.key("pages");
    write_pages(json, use.pages);
    json.end_object();
}

void write_metadata(JsonWriter& json, const DocumentMetadata& metadata) {
    json.begin_object();
    json.key("title");
    json.optional_string(metadata.title);
    json.key("author");
    json.optional_string(metadata.author);
    json.key("subject");
    json.optional_string(metadata.subject);
    json.key("keywords");
    json.optional_string(metadata.keywords);
    json.key("creator");
    json.optional_string(metadata.creator);
    json.key("producer");
    json.optional_string(metadata.producer);
    json.key("created");
    json.optional_string(metadata.created);
    json.key("modified");
    json.optional_string(metadata.modified);
    json.key("trapped");
    json.optional_string(metadata.trapped);
    json.key("gts_pdfx_version");
    json.optional_string(metadata.gts_pdfx_version);
    json.key("language");
    json.optional_string(metadata.language);
    json.key("xmp_present");
    // This can be true while xmp_fields is {}, because the catalog reader sets the flag before it
    // tries to decode the packet.
    json.boolean(metadata.xmp_present);
    json.key("xmp_fields");
    json.begin_object();
    // These names are data rather than literals, so they rely on the escaping in key(): a quote
    // inside a name cannot end the string early.
    for (const auto& [name, value] : metadata.xmp_fields) {
        json.key(name);
        json.string(value);
    }
    json.end_object();
    json.end_object();
}

void write_page(JsonWriter& json, const PageInfo& page) {
    json.begin_object();
    json.key("number");
    json.unsigned_integer(page.number);
    json.key("user_unit");
    json.number(page.user_unit);
    json.key("rotation");
    // Rotation goes through the signed writer, so a negative angle keeps its minus sign;
    // unsigned_integer would wrap it to a huge number.
    json.integer(page.rotation);
    json.key("media_box");
    write_box(json, page.media_box);
    json.key("crop_box");
    write_box(json, page.crop_box);
    json.key("trim_box");
    write_optional_box(json, page.trim_box);
    json.key("bleed_box");
    write_optional_box(json, page.bleed_box);
    json.key("art_box");
    write_optional_box(json, page.art_box);
    json.key("bleed_margins");
    write_bleed_margins(json, page.bleed_margins);
    json.end_object();
}

void write_alternate(JsonWriter& json, const SpotAlternate& alternate) {
    json.begin_object();
    json.key("space");
    json.string(alternate.space);
    json.key("components");
    write_numbers(json, alternate.components);
    json.end_object();
}

void write_spot_ink(JsonWriter& json, const SpotInk& ink) {
    json.begin_object();
    json.key("name");
    json.string(ink.name);
    json.key("kind");
    json.string(ink.kind);
    json.key("pages");
    write_pages(json, ink.pages);
    json.key("alternate");
    if (ink.alternate) {
        write_alternate(json, *ink.alternate);
    } else {
        json.null();
    }
    json.key("other_alternates");
    // An array even when it is empty, unlike alternate above, so a reader can loop over it without
    // testing for null.
    json.begin_array();
    for (const auto& alternate : ink.other_alternates) {
        write_alternate(json, alternate);
    }
    json.end_array();
    json.end_object();
}

void write_font(JsonWriter& json, const FontResource& font) {
    json.begin_object();
    json.key("name");
    json.string(font.name);
    json.key("embedded");
    // Three outcomes reach the reader: true, false, and null for no answer. The optional has to be
    // tested first, as dereferencing it without a value is undefined behaviour.
    if (font.embedded) {
        json.boolean(*font.embedded);
    } else {
        json.null();
    }
    json.key("pages");
    write_pages(json, font.pages);
    json.key("subtype");
    json.optional_string(font.subtype);
    json.end_object();
}

void write_image(JsonWriter& json, const ImageResource& image) {
    json.begin_object();
    json.key("page");
    json.unsigned_integer(image.page);
    json.key("name");
    json.string(image.name);
    json.key("width_px");
    json.integer(image.width_px);
    json.key("height_px");
    json.integer(image.height_px);
    json.key("color_space");
    json.optional_string(image.color_space);
    json.key("effective_ppi_x");
    json.optional_number(image.effective_ppi_x);
    json.key("effective_ppi_y");
    json.optional_number(image.effective_ppi_y);
    json.key("bbox");
    write_optional_box(json, image.bbox);
    json.key("inline");
    // The word inline is reserved in C++, so the field cannot share the name of its key.
    json.boolean(image.inline_image);
    json.key("bits_per_component");
    // JsonWriter has optional forms for text and doubles only, so an optional integer is unpacked
    // by hand; a missing depth is null, not 0.
    if (image.bits_per_component) {
        json.integer(*image.bits_per_component);
    } else {
        json.null();
    }
    json.key("image_mask");
    json.boolean(image.image_mask);
    json.end_object();
}

void write_color(JsonWriter& json, const ColorValue& color) {
    json.begin_object();
    json.key("label");
    json.string(color.label);
    json.key("space");
    json.string(color.space);
    json.key("components");
    write_numbers(json, color.components);
    json.key("pages");
    write_pages(json, color.pages);
    json.end_object();
}

void write_spot_path(JsonWriter& json, const SpotPath& path) {
    json.begin_object();
    json.key("page");
    json.unsigned_integer(path.page);
    json.key("ink");
    json.string(path.ink);
    json.key("paint");
    json.string(path.paint);
    json.key("bbox");
    write_box(json, path.bbox);
    json.key("line_width_pt");
    // In PDF a line width of 0 is a valid setting, the thinnest line the device can draw, so a
    // missing width must be null rather than 0.
    json.optional_number(path.line_width_pt);
    json.key("overprint");
    json.boolean(path.overprint);
    json.key("tint");
    json.number(path.tint);
    json.end_object();
}

void write_color_region(JsonWriter& json, const ColorRegion& region) {
    json.begin_object();
    json.key("page");
    json.unsigned_integer(region.page);
    json.key("space");
    json.string(region.space);
    json.key("components");
    write_numbers(json, region.components);
    json.key("paint");
    json.string(region.paint);
    json.key("bbox");
    write_box(json, region.bbox);
    json.key("line_width_pt");
    json.optional_number(region.line_width_pt);
    json.key("overprint");
    json.boolean(region.overprint);
    json.end_object();
}

void write_printing_annotation(JsonWriter& json, const PrintingAnnotation& annotation) {
    json.begin_object();
    json.key("page");
    json.unsigned_integer(annotation.page);
    json.key("kind");
    json.string(annotation.kind);
    json.key("bbox");
    write_box(json, annotation.bbox);
    json.end_object();
}

void write_transparency(JsonWriter& json, const TransparencyUse& use) {
    json.begin_object();
    json.key("page");
    json.unsigned_integer(use.page);
    json.key("kind");
    json.string(use.kind);
    json.key("detail");
    json.optional_string(use.detail);
    json.end_object();
}

void write_action(JsonWriter& json, const ActionUse& action) {
    json.begin_object();
    json.key("type");
    json.string(action.type);
    json.key("trigger");
    json.string(action.trigger);
    json.key("page");
    // An action without a page gets null, so a reader does not mistake it for one on a page
    // numbered 0.
    if (action.page) {
        json.unsigned_integer(*action.page);
    } else {
        json.null();
    }
    json.end_object();
}

// Write is deduced from the function passed in and must write exactly one value per record, as the
// writer puts the commas between them. Two records give [{...},{...}], and an empty vector gives
// [].
template <typename Record, typename Write>
void write_list(JsonWriter& json, const std::vector<Record>& records, Write write) {
    json.begin_array();
    for (const auto& record : records) {
        write(json, record);
    }
    json.end_array();
}

} // namespace

std::string report_to_json(const DocumentInspection& report) {
    JsonWriter json;
    json.begin_object();
    json.key("file_name");
    json.string(report.file_name);
    json.key("pdf_version");
    json.string(report.pdf_version);
    json.key("pdf_x_claim");
    json.optional_string(report.pdf_x_claim);
    // output_intent is a single text and output_intents a list of full records; they are separate
    // report fields, and nothing here checks that they agree.
    json.key("output_intent");
    json.optional_string(report.output_intent);
    json.key("output_intents");
    write_list(json, report.output_intents, write_output_intent);
    json.key("icc_based_profiles");
    write_list(json, report.icc_based_profiles, write_icc_based_profile);
    json.key("metadata");
    write_metadata(json, report.metadata);
    json.key("pages");
    write_list(json, report.pages, write_page);
    json.key("color_spaces");
    write_strings(json, report.color_spaces);
    json.key("spot_inks");
    write_list(json, report.spot_inks, write_spot_ink);
    json.key("fonts");
    write_list(json, report.fonts, write_font);
    json.key("images");
    write_list(json, report.images, write_image);
    json.key("colors");
    write_list(json, report.colors, write_color);
    json.key("spot_paths");
    write_list(json, report.spot_paths, write_spot_path);
    json.key("color_regions");
    write_list(json, report.color_regions, write_color_region);
    json.key("printing_annotations");
    write_list(json, report.printing_annotations, write_printing_annotation);
    json.key("encrypted");
    json.boolean(report.encrypted);
    json.key("trailer_id");
    // Null means there is no trailer ID, while [] would mean one that holds no strings;
    // write_strings alone could not tell the two apart.
    if (report.trailer_id) {
        write_strings(json, *report.trailer_id);
    } else {
        json.null();
    }
    json.key("transparency");
    write_list(json, report.transparency, write_transparency);
    json.key("actions");
    write_list(json, report.actions, write_action);
    json.key("inspection_complete");
    // Written from its own field, not worked out from the limitations below, so the two must
    // already agree when the report arrives.
    json.boolean(report.inspection_complete);
    json.key("limitations");
    write_strings(json, report.limitations);
    json.end_object();
    // take() moves the text out, so a long report is not copied. It has to come last, as the
    // writer's content is unspecified afterwards.
    return json.take();
}

} // namespace veltrine::inspector
