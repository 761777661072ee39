// Inline images: where an image's data ends, and what its dictionary says.
#include "content/content_lexer.hpp"
#include "content/content_tokenizer.hpp"
#include "content/operator_code.hpp"

#include <algorithm>
#include <limits>
#include <optional>

namespace veltrine::inspector {

namespace content_syntax {

namespace {

// Properties of an inline image's dictionary that tell the length of its data.
struct InlineImageShape {
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    std::optional<std::int64_t> bits_per_component;
    std::optional<std::int64_t> length;
    std::optional<int> components;
    bool color_space_unknown = false;
    bool filtered = false;
    bool image_mask = false;

    // A stated length wins, even for filtered data. Otherwise the length is computed from the
    // dimensions, and an empty answer makes skip_inline_image search for "EI" instead.
    [[nodiscard]] std::optional<std::size_t> data_length() const {
        if (length && *length >= 0) {
            return static_cast<std::size_t>(*length);
        }
        // The size of filtered data does not follow from the image's dimensions.
        if (filtered || !width || !height) {
            return std::nullopt;
        }
        std::int64_t bits = 0;
        std::int64_t count = 0;
        // A mask has one bit per pixel, whatever depth or colour space the dictionary also names.
        if (image_mask) {
            bits = 1;
            count = 1;
        } else {
            if (!bits_per_component || !components || color_space_unknown) {
                return std::nullopt;
            }
            bits = *bits_per_component;
            count = *components;
        }
        // These bounds keep the row computation in range: 2^31 pixels with 4 components of 32 bits
        // make 2^38 bits, far below the 64-bit maximum.
        constexpr std::int64_t limit = std::int64_t{1} << 31;
        if (*width <= 0 || *height <= 0 || *width > limit || *height > limit || bits <= 0 ||
            bits > 32) {
            return std::nullopt;
        }
        // Each row is padded to whole bytes. Ten pixels of one bit give (10 + 7) / 8 = 2 bytes, so
        // five such rows take 10 bytes.
        const std::int64_t row = (*width * count * bits + 7) / 8;
        // Tested by division, because the product itself could overflow.
        if (row > std::numeric_limits<std::int64_t>::max() / *height) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(row * *height);
    }
};

// An indexed space counts as one component, since each sample is a single palette index. A name
// not listed here, such as one defined in the resources, gives no count and so no computed length.
std::optional<int> components_of_space(std::string_view space) {
    if (space == "G" || space == "DeviceGray" || space == "I" || space == "Indexed") {
        return 1;
    }
    if (space == "RGB" || space == "DeviceRGB") {
        return 3;
    }
    if (space == "CMYK" || space == "DeviceCMYK") {
        return 4;
    }
    return std::nullopt;
}

// The order of this table is free, because the keys are sorted after packing. The array size must
// follow when an operator is added.
constexpr std::array<std::string_view, 73> content_operators = {
    "\"", "'",  "B",  "B*", "BDC", "BI", "BMC", "BT", "BX",  "CS", "DP", "Do", "EI",  "EMC", "ET",
    "EX", "F",  "G",  "ID", "J",   "K",  "M",   "MP", "Q",   "RG", "S",  "SC", "SCN", "T*",  "TD",
    "TJ", "TL", "Tc", "Td", "Tf",  "Tj", "Tm",  "Tr", "Ts",  "Tw", "Tz", "W",  "W*",  "b",   "b*",
    "c",  "cm", "cs", "d",  "d0",  "d1", "f",   "f*", "g",   "gs", "h",  "i",  "j",   "k",   "l",
    "m",  "n",  "q",  "re", "rg",  "ri", "s",   "sc", "scn", "sh", "v",  "w",  "y",
};

// The packed length dominates the order, so "BI" comes before "BDC" here although it stands after
// it in the table. The binary search in is_content_operator relies on this sorting.
constexpr std::array<std::uint32_t, content_operators.size()> make_packed_operators() {
    std::array<std::uint32_t, content_operators.size()> keys{};
    for (std::size_t index = 0; index < keys.size(); ++index) {
        keys[index] = packed_operator(content_operators[index]);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

constexpr std::array<std::uint32_t, content_operators.size()> packed_operators =
    make_packed_operators();

} // namespace

// Reads ahead with a separate lexer, so this one keeps its position. Reaching the end of the
// content within the eight tokens counts as plausible, which covers an image that is the last
// thing in the content.
bool ContentLexer::image_end_is_plausible(std::size_t after_ei) const {
    // After the image, the content must read as content again: a few tokens
    // that are numbers, names, strings, brackets or known operators.
    ContentLexer probe(content(), after_ei);
    for (int tokens = 0; tokens < 8; ++tokens) {
        probe.skip_whitespace_and_comments();
        if (probe.at_end()) {
            return true;
        }
        const auto byte = static_cast<unsigned char>(probe.peek());
        // Control bytes other than white space, and bytes from 0x7F up, suggest that the probe is
        // still inside binary image data.
        if (byte >= 0x7F || (byte < 0x20 && !is_whitespace(static_cast<char>(byte)))) {
            return false;
        }
        // A string, name or bracket only has to read without an error; the bytes inside it are not
        // tested as those of a regular token are.
        if (char_class(static_cast<char>(byte)) == delimiter) {
            probe.skip_blank();
            ContentOperand operand;
            std::string_view keyword;
            if (!probe.at_end() && probe.read_token(operand, keyword, true) == Token::error) {
                return false;
            }
            continue;
        }
        const std::string_view token = probe.read_regular();
        for (const char c : token) {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 0x7F || b < 0x20) {
                return false;
            }
        }
        ContentOperand number;
        // A regular token must be a number, one of the three literals or a known operator. "0.5"
        // and "Q" pass, while a chance run of letters such as "xQ" rejects this "EI".
        if (!read_number(token, number) && token != "true" && token != "false" && token != "null" &&
            !is_content_operator(token)) {
            return false;
        }
    }
    return true;
}

// Reads the dictionary up to "ID", fills the image from it, then moves just past the closing "EI".
// It fails when the content ends first, a token cannot be read, a keyword other than "ID" appears,
// nesting goes too deep or no "EI" stands alone.
bool ContentLexer::skip_inline_image(InlineImageDictionary& image, std::string last_escaped) {
    InlineImageShape shape;
    image = InlineImageDictionary{};
    // Keys and colour space names are matched as written: a name with "#"
    // escapes matches none of them, though the image keeps its decoded name.
    const auto plain = [](const ContentOperand& operand) {
        return has_escape(operand.text) ? std::string_view{} : operand.text;
    };
    // A space with an unknown component count is flagged, so data_length() gives up unless the
    // image is a mask or states its length. An operand without text takes the escaped name decoded
    // last.
    const auto note_space = [&](const ContentOperand& operand, bool in_array) {
        shape.components = components_of_space(plain(operand));
        shape.color_space_unknown = !shape.components.has_value();
        image.color_space = operand.text.empty() ? last_escaped : std::string(operand.text);
        if (has_escape(operand.text)) {
            image.color_space->clear();
            decode_name(operand.text, *image.color_space);
        }
        image.color_space_is_array = in_array;
    };
    std::string_view pending_key;
    bool have_key = false;
    int depth = 0;
    std::string_view container_key;
    bool first_in_container = false;
    while (true) {
        skip_blank();
        if (at_end()) {
            return false;
        }
        ContentOperand operand;
        std::string_view keyword;
        const Token token = read_token(operand, keyword, true);
        if (token == Token::error) {
            return false;
        }
        if (operand.kind == OperandKind::name && has_escape(operand.text)) {
            last_escaped.clear();
            decode_name(operand.text, last_escaped);
        }
        if (token == Token::keyword) {
            if (keyword == "ID") {
                break;
            }
            return false;
        }
        // Only the outermost container takes over the pending key; containers nested in it leave
        // that key unchanged. Clearing have_key marks the key's value as consumed.
        if (token == Token::array_open || token == Token::dictionary_open) {
            if (depth == 0) {
                container_key = have_key ? pending_key : std::string_view{};
                first_in_container = true;
                have_key = false;
            }
            if (++depth > static_cast<int>(ContentTokenizer::max_nesting)) {
                return false;
            }
            continue;
        }
        if (token == Token::array_close || token == Token::dictionary_close) {
            // A closing bracket without an opening one is ignored, so the depth cannot drop below
            // zero.
            if (depth > 0 && --depth == 0) {
                container_key = {};
            }
            continue;
        }
        // An operand.
        if (depth > 0) {
            // Only the first operand in a container counts. In [/Indexed /DeviceRGB 255 ...] it is
            // Indexed, giving one component, and the base space after it is passed over. An empty
            // filter array leaves the data unfiltered.
            if (first_in_container) {
                first_in_container = false;
                if (container_key == "F" || container_key == "Filter") {
                    shape.filtered = true;
                } else if ((container_key == "CS" || container_key == "ColorSpace") &&
                           operand.kind == OperandKind::name) {
                    note_space(operand, true);
                }
            }
            continue;
        }
        if (!have_key) {
            if (operand.kind != OperandKind::name) {
                continue; // a stray value
            }
            pending_key = plain(operand);
            have_key = true;
            continue;
        }
        have_key = false;
        const std::string_view key = pending_key;
        // A value of another kind gives nothing, so a width written as 10.5 clears the width and
        // leaves the length to be found by searching. When a key is repeated, its last value
        // counts.
        const auto integer = [&operand] {
            return operand.kind == OperandKind::integer ? std::optional(operand.integer)
                                                        : std::nullopt;
        };
        if (key == "W" || key == "Width") {
            shape.width = integer();
        } else if (key == "H" || key == "Height") {
            shape.height = integer();
        } else if (key == "BPC" || key == "BitsPerComponent") {
            shape.bits_per_component = integer();
        } else if (key == "L" || key == "Length") {
            shape.length = integer();
        } else if (key == "F" || key == "Filter") {
            shape.filtered = operand.kind == OperandKind::name;
        } else if (key == "IM" || key == "ImageMask") {
            shape.image_mask = operand.kind == OperandKind::boolean && operand.boolean;
        } else if ((key == "CS" || key == "ColorSpace") && operand.kind == OperandKind::name) {
            note_space(operand, false);
        }
    }
    image.width = shape.width;
    image.height = shape.height;
    image.bits_per_component = shape.bits_per_component;
    image.image_mask = shape.image_mask;
    const std::string_view text = content();
    // The image data starts after the single white-space byte that follows ID.
    std::size_t data_start = position();
    if (data_start < text.size() && is_whitespace(text[data_start])) {
        ++data_start;
    }
    // Takes the offset where the data should end, passes over white space and answers the offset
    // after "EI". An "EI" that runs on into a regular character, as in "EIx", is refused.
    const auto ends_with_ei_at = [text](std::size_t at) -> std::optional<std::size_t> {
        while (at < text.size() && is_whitespace(text[at])) {
            ++at;
        }
        if (at + 2 > text.size() || text[at] != 'E' || text[at + 1] != 'I') {
            return std::nullopt;
        }
        const std::size_t after = at + 2;
        if (after < text.size() && char_class(text[after]) == regular) {
            return std::nullopt;
        }
        return after;
    };
    const auto move_to = [this](std::size_t at) { at_ = begin_ + at; };
    // The length is compared with the bytes that remain, since adding a huge stated length to
    // data_start could wrap. It is only a hint: without a plausible "EI" at that place, the search
    // below decides.
    if (const auto length = shape.data_length(); length && *length <= text.size() - data_start) {
        if (const auto after = ends_with_ei_at(data_start + *length);
            after && image_end_is_plausible(*after)) {
            move_to(*after);
            return true;
        }
    }
    // Search for an "EI" that stands alone and is followed by content again.
    std::optional<std::size_t> first_candidate;
    std::size_t search = data_start;
    while (true) {
        const std::size_t found = text.find("EI", search);
        if (found == std::string_view::npos) {
            break;
        }
        search = found + 1;
        // The "EI" may follow the start of the data directly, which is an image without data.
        // Elsewhere white space must precede it, so letters inside binary data seldom match.
        const bool before_ok = found == data_start || is_whitespace(text[found - 1]);
        const std::size_t after = found + 2;
        const bool after_ok = after >= text.size() || char_class(text[after]) != regular;
        if (!before_ok || !after_ok) {
            continue;
        }
        // Kept in case no later "EI" looks plausible either, for example when the content after
        // the image is itself malformed. The image then ends at the first one that stands alone.
        if (!first_candidate) {
            first_candidate = after;
        }
        if (image_end_is_plausible(after)) {
            move_to(after);
            return true;
        }
    }
    if (first_candidate) {
        move_to(*first_candidate);
        return true;
    }
    return false;
}

} // namespace content_syntax

bool is_content_operator(std::string_view keyword) {
    // The size test must come before packing. The length is shifted into the top byte, where 259
    // wraps to 3, so a 259-byte word starting with "scn" would otherwise match that operator.
    if (keyword.empty() || keyword.size() > 3) {
        return false;
    }
    return std::binary_search(content_syntax::packed_operators.begin(),
                              content_syntax::packed_operators.end(), packed_operator(keyword));
}

} // namespace veltrine::inspector
