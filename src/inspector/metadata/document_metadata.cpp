/*
 * Fills a DocumentMetadata from two places: the Info dictionary, one entry at a time through
 * document_info, and then the catalog's language and XMP packet. The catalog reader writes
 * straight into the shared result, so fields set before an exception survive it. Each Info lookup
 * catches its own exceptions, so one broken entry costs only that field.
 */
#include "metadata/document_metadata.hpp"

#include "metadata/pdf_date.hpp"
#include "metadata/pdf_text.hpp"
#include "metadata/xmp_reader.hpp"
#include "pdf/pdf_values.hpp"

namespace veltrine::inspector {

namespace {

std::optional<std::string> info_date(const PdfDocument& document, const std::string& key) {
    if (auto value = document_info(document, key)) {
        // document_info has already decoded and trimmed the text; a value that is no PDF date is
        // kept as it stands, not dropped.
        return format_pdf_date(*value);
    }
    return std::nullopt;
}

void read_catalog_metadata(const PdfDocument& document, DocumentMetadata& metadata) {
    auto catalog = document.trailer_entry("/Root");
    if (!catalog || !catalog->isDictionary()) {
        return;
    }
    if (auto language = entry(*catalog, "/Lang")) {
        metadata.language = text(*language);
    }
    if (!has_entry(*catalog, "/Metadata")) {
        return;
    }
    auto packet = dict_value(*catalog, "/Metadata");
    if (!packet) {
        return;
    }
    // Set before the stream check, so a packet that is not a stream, or fails to decode, counts as
    // present with no fields.
    metadata.xmp_present = true;
    if (!packet->isStream()) {
        return;
    }
    std::string xml;
    if (document.decode_stream(*packet, xmp_decoded_limit, xml)) {
        metadata.xmp_fields = read_xmp_fields(xml);
    }
}

} // namespace

std::optional<std::string> document_info(const PdfDocument& document, const std::string& key) {
    try {
        auto info = document.trailer_entry("/Info");
        auto value = info ? entry(*info, key) : std::nullopt;
        return value ? text(*value) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

DocumentMetadata document_metadata(const PdfDocument& document) {
    DocumentMetadata metadata;
    metadata.title = document_info(document, "/Title");
    metadata.author = document_info(document, "/Author");
    metadata.subject = document_info(document, "/Subject");
    metadata.keywords = document_info(document, "/Keywords");
    metadata.creator = document_info(document, "/Creator");
    metadata.producer = document_info(document, "/Producer");
    metadata.created = info_date(document, "/CreationDate");
    metadata.modified = info_date(document, "/ModDate");
    metadata.trapped = document_info(document, "/Trapped");
    // The lower-case key is also tried when /Trapped exists but yields nothing, such as a blank
    // string or a number.
    if (!metadata.trapped) {
        metadata.trapped = document_info(document, "/trapped");
    }
    metadata.gts_pdfx_version = document_info(document, "/GTS_PDFXVersion");
    try {
        read_catalog_metadata(document, metadata);
    } catch (const std::exception&) {
        // What was read before the object model gave up stays.
    }
    return metadata;
}

} // namespace veltrine::inspector
