#include "metadata/xmp_reader.hpp"

#include "text/white_space.hpp"

#include <veltrine/support/utf8.hpp>

#include <expat.h>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

namespace veltrine::inspector {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view dc_namespace = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view xmp_basic_namespace = "http://ns.adobe.com/xap/1.0/";
constexpr std::string_view xmp_media_namespace = "http://ns.adobe.com/xap/1.0/mm/";
constexpr std::string_view pdfx_id_namespace = "http://www.npes.org/pdfx/ns/id/";
constexpr std::string_view pdfa_id_namespace = "http://www.aiim.org/pdfa/ns/id/";
constexpr std::string_view pdfua_id_namespace = "http://www.aiim.org/pdfua/ns/id/";

struct KnownProperty {
    std::string_view namespace_uri;
    std::string_view local_name;
    std::string_view key;
};

constexpr std::array known_properties{
    KnownProperty{dc_namespace, "title", "dc:title"},
    KnownProperty{dc_namespace, "creator", "dc:creator"},
    KnownProperty{dc_namespace, "description", "dc:description"},
    KnownProperty{xmp_basic_namespace, "CreateDate", "xmp:CreateDate"},
    KnownProperty{xmp_basic_namespace, "ModifyDate", "xmp:ModifyDate"},
    KnownProperty{xmp_basic_namespace, "CreatorTool", "xmp:CreatorTool"},
    KnownProperty{xmp_media_namespace, "DocumentID", "xmpMM:DocumentID"},
    KnownProperty{xmp_media_namespace, "InstanceID", "xmpMM:InstanceID"},
    KnownProperty{pdfx_id_namespace, "GTS_PDFXVersion", "pdfxid:GTS_PDFXVersion"},
    KnownProperty{pdfa_id_namespace, "part", "pdfaid:part"},
    KnownProperty{pdfa_id_namespace, "conformance", "pdfaid:conformance"},
    KnownProperty{pdfua_id_namespace, "part", "pdfuaid:part"},
};

// Expat names namespaced elements and attributes "URI<separator>local". The
// separator is a character XML text cannot contain at all, so it never shows
// up inside a URI or a local name.
constexpr XML_Char name_separator = '\x01';

std::optional<std::string> recognised(std::string_view expat_name) {
    const auto split = expat_name.rfind(name_separator);
    if (split == std::string_view::npos) {
        return std::nullopt; // no namespace: an unprefixed attribute, say
    }
    return xmp_field(expat_name.substr(0, split), expat_name.substr(split + 1));
}

struct Capture {
    std::string key;
    std::size_t depth = 0;
    std::string text;
};

class XmpParse {
public:
    XmpParse(XML_Parser parser, std::string_view input) : parser_(parser), input_(input) {}

    XmpFields take_fields() { return std::move(fields_); }

    void start_element(const XML_Char* name, const XML_Char** attributes) {
        if (at_empty_element_tag()) {
            // Expat follows this start with the element's end at once; that
            // end must leave the depth and any capture alone.
            skip_next_end_ = true;
        } else {
            ++depth_;
            if (auto key = recognised(name)) {
                capture_ = Capture{std::move(*key), depth_, {}};
            }
        }
        for (auto attribute = attributes; *attribute != nullptr; attribute += 2) {
            if (auto key = recognised(attribute[0])) {
                insert_xmp(fields_, *key, attribute[1]);
            }
        }
    }

    void end_element() {
        if (skip_next_end_) {
            skip_next_end_ = false;
            return;
        }
        if (capture_ && capture_->depth == depth_) {
            insert_xmp(fields_, capture_->key, capture_->text);
            capture_.reset();
        }
        if (depth_ > 0) {
            --depth_;
        }
    }

    void characters(const XML_Char* text, int length) {
        if (capture_ && length > 0) {
            capture_->text.append(text, static_cast<std::size_t>(length));
        }
    }

    void stop() { XML_StopParser(parser_, XML_FALSE); }

    // Runs one event, turning anything thrown into the end of the reading:
    // exceptions must not travel through expat's C frames.
    template <typename Event>
    void guarded(Event&& event) noexcept {
        try {
            std::forward<Event>(event)();
        } catch (...) {
            stop();
        }
    }

private:
    // Whether the start tag being reported is an empty-element tag (<x/>):
    // its last character before '>' is '/'. The tag's bytes are read from
    // the input in whichever encoding expat detected: one byte a character
    // (UTF-8, ISO-8859-1, ASCII) or UTF-16 of either byte order.
    bool at_empty_element_tag() const {
        const XML_Index start = XML_GetCurrentByteIndex(parser_);
        const int count = XML_GetCurrentByteCount(parser_);
        if (start < 0 || count <= 0) {
            return false;
        }
        const auto offset = static_cast<std::size_t>(start);
        const auto length = static_cast<std::size_t>(count);
        if (offset > input_.size() || length > input_.size() - offset) {
            return false;
        }
        const auto tag = input_.substr(offset, length);
        return tag.ends_with("/>"sv) || tag.ends_with("/\0>\0"sv) || tag.ends_with("\0/\0>"sv);
    }

    XML_Parser parser_;
    std::string_view input_;
    XmpFields fields_;
    std::size_t depth_ = 0;
    std::optional<Capture> capture_;
    bool skip_next_end_ = false;
};

XmpParse& parse_of(void* user_data) {
    return *static_cast<XmpParse*>(user_data);
}

void on_start(void* user_data, const XML_Char* name, const XML_Char** attributes) {
    auto& parse = parse_of(user_data);
    parse.guarded([&] { parse.start_element(name, attributes); });
}

void on_end(void* user_data, const XML_Char* /*name*/) {
    auto& parse = parse_of(user_data);
    parse.guarded([&] { parse.end_element(); });
}

void on_characters(void* user_data, const XML_Char* text, int length) {
    auto& parse = parse_of(user_data);
    parse.guarded([&] { parse.characters(text, length); });
}

void on_entity_declaration(void* user_data, const XML_Char* /*name*/, int /*is_parameter*/,
                           const XML_Char* /*value*/, int /*value_length*/,
                           const XML_Char* /*base*/, const XML_Char* /*system_id*/,
                           const XML_Char* /*public_id*/, const XML_Char* /*notation*/) {
    parse_of(user_data).stop();
}

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

} // namespace

std::optional<std::string> xmp_field(std::string_view namespace_uri, std::string_view local_name) {
    for (const auto& property : known_properties) {
        if (property.namespace_uri == namespace_uri && property.local_name == local_name) {
            return std::string(property.key);
        }
    }
    return std::nullopt;
}

void insert_xmp(XmpFields& fields, const std::string& key, std::string_view value) {
    const auto trimmed = trim_white_space(value);
    if (trimmed.empty() || trimmed.size() > xmp_value_limit) {
        return;
    }
    fields.try_emplace(key, trimmed);
}

namespace {

// XMP may be written in UTF-32, which the XML reader does not take: such a
// packet (told by its byte-order mark or by its first character "<") is
// turned into UTF-8 first. Other text is read as it is.
std::optional<std::string> utf32_as_utf8(std::string_view xml) {
    bool big_endian = false;
    std::size_t start = 0;
    if (xml.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
        big_endian = true;
        start = 4;
    } else if (xml.starts_with(std::string_view("\xFF\xFE\0\0", 4))) {
        start = 4;
    } else if (xml.starts_with(std::string_view("\0\0\0<", 4))) {
        big_endian = true;
    } else if (!xml.starts_with(std::string_view("<\0\0\0", 4))) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(xml.size() / 4);
    for (std::size_t at = start; at + 4 <= xml.size(); at += 4) {
        std::uint32_t value = 0;
        for (std::size_t byte = 0; byte < 4; ++byte) {
            const auto part = static_cast<unsigned char>(xml[at + (big_endian ? byte : 3 - byte)]);
            value = (value << 8U) | part;
        }
        append_utf8(out, static_cast<char32_t>(value));
    }
    return out;
}

} // namespace

XmpFields read_xmp_fields(std::string_view xml) {
    if (const auto transcoded = utf32_as_utf8(xml)) {
        return read_xmp_fields(*transcoded);
    }
    if (xml.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return {}; // more than one expat call takes; callers stay far below
    }
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(
        XML_ParserCreateNS(nullptr, name_separator));
    if (!parser) {
        return {};
    }
    XmpParse parse(parser.get(), xml);
    XML_SetUserData(parser.get(), &parse);
    XML_SetElementHandler(parser.get(), on_start, on_end);
    XML_SetCharacterDataHandler(parser.get(), on_characters);

    // Entities. Expat opens nothing itself: it would hand external entities
    // and an external DTD to an external-entity handler, and we set none, nor
    // does it read parameter entities. Internal entities it would expand,
    // and nested ones are the billion-laughs bomb (in attribute values too).
    // XMP packets never declare entities, so the first entity declaration
    // ends the reading, as malformed input does, before any entity exists to
    // be expanded. A DOCTYPE without entity declarations is harmless and
    // skipped. References to entities never declared (allowed after an
    // external DTD that is not read) reach no handler and add nothing.
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetEntityDeclHandler(parser.get(), on_entity_declaration);

    // A failure only ends the reading; what was read before it stays.
    XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE);
    return parse.take_fields();
}

} // namespace veltrine::inspector
