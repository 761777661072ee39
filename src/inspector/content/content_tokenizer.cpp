#include "content/content_tokenizer.hpp"

#include "content/operator_code.hpp"
#include "pdf/pdf_values.hpp"

#include <veltrine/support/hex_digit.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>

namespace veltrine::inspector {

namespace {

enum CharClass : std::uint8_t { regular = 0, whitespace = 1, delimiter = 2 };

constexpr std::array<std::uint8_t, 256> make_char_classes() {
    std::array<std::uint8_t, 256> classes{};
    for (const char c : std::string_view("\0\t\n\f\r ", 6)) {
        classes[static_cast<unsigned char>(c)] = whitespace;
    }
    for (const char c : std::string_view("()<>[]{}/%")) {
        classes[static_cast<unsigned char>(c)] = delimiter;
    }
    return classes;
}

constexpr std::array<std::uint8_t, 256> char_classes = make_char_classes();

inline std::uint8_t char_class(char c) {
    return char_classes[static_cast<unsigned char>(c)];
}
inline bool is_whitespace(char c) {
    return char_class(c) == whitespace;
}

// True when a regular token reads as a PDF number: an optional sign, digits
// and at most one decimal point, with at least one digit.
bool is_number_token(std::string_view token) {
    std::size_t at = token[0] == '+' || token[0] == '-' ? 1 : 0;
    bool seen_digit = false;
    bool seen_point = false;
    for (; at < token.size(); ++at) {
        const char c = token[at];
        if (c >= '0' && c <= '9') {
            seen_digit = true;
        } else if (c == '.' && !seen_point) {
            seen_point = true;
        } else {
            return false;
        }
    }
    return seen_digit;
}

constexpr std::array<double, 23> powers_of_ten = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Up to 18 digits cannot overflow; more make the value saturate (an integer)
// or take the slow path (a real).
constexpr int fast_digits = 18;

// The digits of a number token as far as the fast path reads them.
struct NumberDigits {
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction_digits = 0;
    bool seen_point = false;
    bool negative = false;

    // Takes one byte after the sign; false when the token is no number.
    bool add(char c) {
        const auto digit = static_cast<unsigned>(c - '0');
        if (digit < 10) {
            if (digits < fast_digits) {
                mantissa = mantissa * 10 + digit;
                fraction_digits += seen_point ? 1 : 0;
            }
            ++digits;
            return true;
        }
        if (c == '.' && !seen_point) {
            seen_point = true;
            return true;
        }
        return false;
    }

    // The value is one exact step from the digits read.
    [[nodiscard]] bool fast() const {
        return digits <= fast_digits &&
               (!seen_point || (mantissa < (std::uint64_t{1} << 53U) &&
                                fraction_digits < static_cast<int>(powers_of_ten.size())));
    }

    void write_fast(ContentOperand& operand) const {
        if (!seen_point) {
            const auto magnitude = static_cast<std::int64_t>(mantissa);
            operand.kind = OperandKind::integer;
            operand.integer = negative ? -magnitude : magnitude;
            operand.number = to_single_precision(static_cast<double>(operand.integer));
            return;
        }
        const double value = static_cast<double>(mantissa) /
                             powers_of_ten[static_cast<std::size_t>(fraction_digits)];
        operand.kind = OperandKind::real;
        operand.integer = 0;
        operand.number = to_single_precision(negative ? -value : value);
    }
};

// Reads a number token in one pass. Integers saturate at 64 bits; reals of up
// to 15 or so significant digits are one exact division, longer ones go
// through the full decimal conversion.
bool read_number(std::string_view token, ContentOperand& operand) {
    const char* at = token.data();
    const char* const end = at + token.size();
    NumberDigits number;
    number.negative = *at == '-';
    if (*at == '+' || *at == '-') {
        ++at;
    }
    for (; at < end; ++at) {
        if (!number.add(*at)) {
            return false;
        }
    }
    if (number.digits == 0) {
        return false;
    }
    if (number.fast()) {
        number.write_fast(operand);
        return true;
    }
    if (!number.seen_point) {
        // Integers of more than 18 digits, saturated.
        std::int64_t magnitude = std::numeric_limits<std::int64_t>::max();
        std::uint64_t exact = 0;
        for (const char c : token.substr(number.negative || token[0] == '+' ? 1 : 0)) {
            const auto digit = static_cast<std::uint64_t>(c - '0');
            if (exact > (static_cast<std::uint64_t>(magnitude) - digit) / 10) {
                exact = static_cast<std::uint64_t>(magnitude);
                break;
            }
            exact = exact * 10 + digit;
        }
        magnitude = static_cast<std::int64_t>(exact);
        operand.kind = OperandKind::integer;
        operand.integer = number.negative ? -magnitude : magnitude;
        operand.number = to_single_precision(static_cast<double>(operand.integer));
        return true;
    }
    operand.kind = OperandKind::real;
    operand.integer = 0;
    operand.number = to_single_precision(parse_pdf_real(token));
    return true;
}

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

    [[nodiscard]] std::optional<std::size_t> data_length() const {
        if (length && *length >= 0) {
            return static_cast<std::size_t>(*length);
        }
        if (filtered || !width || !height) {
            return std::nullopt;
        }
        std::int64_t bits = 0;
        std::int64_t count = 0;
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
        constexpr std::int64_t limit = std::int64_t{1} << 31;
        if (*width <= 0 || *height <= 0 || *width > limit || *height > limit || bits <= 0 ||
            bits > 32) {
            return std::nullopt;
        }
        const std::int64_t row = (*width * count * bits + 7) / 8;
        if (row > std::numeric_limits<std::int64_t>::max() / *height) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(row * *height);
    }
};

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

} // namespace

namespace {

// The reading of single tokens, shared by the operation loop, the inline
// image dictionary and the check of what follows an inline image.
class Lexer {
public:
    enum class Token : std::uint8_t {
        end,
        operand,
        array_open,
        array_close,
        dictionary_open,
        dictionary_close,
        keyword,
        error,
    };

    Lexer(std::string_view content, std::size_t position)
        : begin_(content.data()), at_(begin_ + position), end_(begin_ + content.size()) {}

    [[nodiscard]] std::size_t position() const { return static_cast<std::size_t>(at_ - begin_); }
    [[nodiscard]] bool at_end() const { return at_ >= end_; }
    [[nodiscard]] char peek() const { return *at_; }

    // The loops below work on local copies of the position, which the
    // compiler keeps in a register.
    void skip_whitespace_and_comments() { at_ = skip_whitespace_and_comments(at_); }

    // White space, comments and stray closing delimiters, which carry nothing.
    void skip_blank() {
        const char* at = at_;
        while (true) {
            at = skip_whitespace_and_comments(at);
            if (at >= end_) {
                break;
            }
            const char c = *at;
            const bool lone_angle = c == '>' && (at + 1 >= end_ || at[1] != '>');
            if (c != ')' && c != '{' && c != '}' && !lone_angle) {
                break;
            }
            ++at;
        }
        at_ = at;
    }

    std::string_view read_regular() {
        const char* const start = at_;
        const char* at = start;
        const char* const end = end_;
        while (at < end && char_class(*at) == regular) {
            ++at;
        }
        at_ = at;
        return {start, static_cast<std::size_t>(at - start)};
    }

    // Reads the token at a non-blank byte. Operands are written whole into
    // `operand`: numbers with their value only when `values` is set, names
    // as written (escapes still in them).
    Token read_token(ContentOperand& operand, std::string_view& keyword, bool values) {
        const char* const start = at_;
        switch (*at_) {
        case '/':
            ++at_;
            operand.kind = OperandKind::name;
            operand.text = read_regular();
            return Token::operand;
        case '(':
            if (!read_literal_string()) {
                return Token::error;
            }
            operand.kind = OperandKind::string;
            operand.text = {start, static_cast<std::size_t>(at_ - start)};
            return Token::operand;
        case '<':
            if (at_ + 1 < end_ && at_[1] == '<') {
                at_ += 2;
                return Token::dictionary_open;
            }
            if (!read_hex_string()) {
                return Token::error;
            }
            operand.kind = OperandKind::string;
            operand.text = {start, static_cast<std::size_t>(at_ - start)};
            return Token::operand;
        case '>':
            at_ += 2; // a lone ">" is blank
            return Token::dictionary_close;
        case '[':
            ++at_;
            return Token::array_open;
        case ']':
            ++at_;
            return Token::array_close;
        default:
            break;
        }
        const std::string_view token = read_regular();
        const char first = token[0];
        if ((first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.') {
            if (values ? read_number(token, operand) : is_number_token(token)) {
                operand.kind = values ? operand.kind : OperandKind::real;
                return Token::operand;
            }
        } else if (token == "true" || token == "false") {
            operand.kind = OperandKind::boolean;
            operand.boolean = token == "true";
            return Token::operand;
        } else if (token == "null") {
            operand.kind = OperandKind::null;
            return Token::operand;
        }
        keyword = token;
        return Token::keyword;
    }

    // Skips "<dictionary> ID <data> EI" after the "BI" keyword and describes
    // the image; false when the image does not end. `last_escaped` is the
    // last name with escapes read before, decoded: an empty colour space name
    // stands for it.
    bool skip_inline_image(InlineImageDictionary& image, std::string last_escaped);

private:
    bool read_literal_string() {
        const char* at = at_ + 1; // after the opening parenthesis
        const char* const end = end_;
        int depth = 1;
        while (at < end) {
            const char c = *at++;
            if (c == '\\') {
                ++at;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')') {
                if (--depth == 0) {
                    at_ = at;
                    return true;
                }
            }
        }
        at_ = std::min(at, end);
        return false;
    }

    [[nodiscard]] const char* skip_whitespace_and_comments(const char* at) const {
        const char* const end = end_;
        while (at < end) {
            const char c = *at;
            if (is_whitespace(c)) {
                ++at;
            } else if (c == '%') {
                while (at < end && *at != '\n' && *at != '\r') {
                    ++at;
                }
            } else {
                break;
            }
        }
        return at;
    }

    bool read_hex_string() {
        ++at_; // the opening angle bracket
        const void* close = std::memchr(at_, '>', static_cast<std::size_t>(end_ - at_));
        if (close == nullptr) {
            return false;
        }
        at_ = static_cast<const char*>(close) + 1;
        return true;
    }

    [[nodiscard]] std::string_view content() const {
        return {begin_, static_cast<std::size_t>(end_ - begin_)};
    }
    bool image_end_is_plausible(std::size_t after_ei) const;

    const char* begin_;
    const char* at_;
    const char* end_;
};

// A name's bytes with "#" escapes of two hex digits decoded; a "#" without
// them stands for itself.
void decode_name(std::string_view raw, std::string& out) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '#' && i + 2 < raw.size() && hex_digit_value(raw[i + 1]) >= 0 &&
            hex_digit_value(raw[i + 2]) >= 0) {
            out.push_back(
                static_cast<char>(hex_digit_value(raw[i + 1]) * 16 + hex_digit_value(raw[i + 2])));
            i += 2;
        } else {
            out.push_back(raw[i]);
        }
    }
}

bool has_escape(std::string_view name) {
    return name.find('#') != std::string_view::npos;
}

bool Lexer::image_end_is_plausible(std::size_t after_ei) const {
    // After the image, the content must read as content again: a few tokens
    // that are numbers, names, strings, brackets or known operators.
    Lexer probe(content(), after_ei);
    for (int tokens = 0; tokens < 8; ++tokens) {
        probe.skip_whitespace_and_comments();
        if (probe.at_end()) {
            return true;
        }
        const auto byte = static_cast<unsigned char>(probe.peek());
        if (byte >= 0x7F || (byte < 0x20 && !is_whitespace(static_cast<char>(byte)))) {
            return false;
        }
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
        if (!read_number(token, number) && token != "true" && token != "false" && token != "null" &&
            !is_content_operator(token)) {
            return false;
        }
    }
    return true;
}

bool Lexer::skip_inline_image(InlineImageDictionary& image, std::string last_escaped) {
    InlineImageShape shape;
    image = InlineImageDictionary{};
    // Keys and colour space names are matched as written: a name with "#"
    // escapes matches none of them, though the image keeps its decoded name.
    const auto plain = [](const ContentOperand& operand) {
        return has_escape(operand.text) ? std::string_view{} : operand.text;
    };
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
            if (depth > 0 && --depth == 0) {
                container_key = {};
            }
            continue;
        }
        // An operand.
        if (depth > 0) {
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
        const bool before_ok = found == data_start || is_whitespace(text[found - 1]);
        const std::size_t after = found + 2;
        const bool after_ok = after >= text.size() || char_class(text[after]) != regular;
        if (!before_ok || !after_ok) {
            continue;
        }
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

constexpr std::array<std::string_view, 73> content_operators = {
    "\"", "'",  "B",  "B*", "BDC", "BI", "BMC", "BT", "BX",  "CS", "DP", "Do", "EI",  "EMC", "ET",
    "EX", "F",  "G",  "ID", "J",   "K",  "M",   "MP", "Q",   "RG", "S",  "SC", "SCN", "T*",  "TD",
    "TJ", "TL", "Tc", "Td", "Tf",  "Tj", "Tm",  "Tr", "Ts",  "Tw", "Tz", "W",  "W*",  "b",   "b*",
    "c",  "cm", "cs", "d",  "d0",  "d1", "f",   "f*", "g",   "gs", "h",  "i",  "j",   "k",   "l",
    "m",  "n",  "q",  "re", "rg",  "ri", "s",   "sc", "scn", "sh", "v",  "w",  "y",
};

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

bool is_content_operator(std::string_view keyword) {
    if (keyword.empty() || keyword.size() > 3) {
        return false;
    }
    return std::binary_search(packed_operators.begin(), packed_operators.end(),
                              packed_operator(keyword));
}

ContentTokenizer::ContentTokenizer(std::string_view content, bool want_values, std::size_t start)
    : content_(content), want_values_(want_values), position_(std::min(start, content.size())) {}

void ContentTokenizer::finish_names() {
    for (const EscapedName& name : escaped_names_) {
        operands_[name.operand].text =
            std::string_view(name_bytes_).substr(name.start, name.length);
    }
}

std::expected<bool, ContentSyntaxError> ContentTokenizer::next(ContentOperation& operation) {
    using Token = Lexer::Token;
    operand_count_ = 0;
    truncated_ = false;
    name_bytes_.clear();
    escaped_names_.clear();
    depth_ = 0;
    const char* const begin = content_.data();
    const char* const end = begin + content_.size();
    const char* at = begin + position_;
    ContentOperand dropped;
    while (true) {
        while (at < end && is_whitespace(*at)) {
            ++at;
        }
        if (at >= end) {
            // Operands without an operator, or an array left open at the end,
            // paint nothing.
            position_ = content_.size();
            return false;
        }
        const char* const start = at;
        // Operands outside arrays and dictionaries are kept, up to the limit.
        const bool keep = want_values_ && depth_ == 0 && operand_count_ < max_operands;
        ContentOperand& operand = keep ? operands_[operand_count_] : dropped;
        operand = ContentOperand{};
        std::string_view keyword;
        Token token = Token::keyword;
        const char first = *at;
        if (char_class(first) == regular) {
            // Numbers, operators and the keywords that are values, read here
            // without a call: most of any content.
            bool number =
                (first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.';
            NumberDigits digits;
            if (number) {
                digits.negative = first == '-';
                at += first == '+' || first == '-' ? 1 : 0;
                while (at < end && char_class(*at) == regular) {
                    if (!digits.add(*at)) {
                        number = false;
                        break;
                    }
                    ++at;
                }
            }
            while (at < end && char_class(*at) == regular) {
                ++at;
            }
            const std::string_view text(start, static_cast<std::size_t>(at - start));
            if (number && digits.digits > 0) {
                token = Token::operand;
                if (!want_values_) {
                    operand.kind = OperandKind::real;
                } else if (digits.fast()) {
                    digits.write_fast(operand);
                } else {
                    read_number(text, operand);
                }
            } else if (text == "true" || text == "false") {
                token = Token::operand;
                operand.kind = OperandKind::boolean;
                operand.boolean = text == "true";
            } else if (text == "null") {
                token = Token::operand;
                operand.kind = OperandKind::null;
            } else {
                keyword = text;
            }
        } else {
            // Delimiters, comments and stray closers: the general reading.
            Lexer lexer(content_, static_cast<std::size_t>(at - begin));
            lexer.skip_blank();
            if (lexer.position() != static_cast<std::size_t>(at - begin)) {
                at = begin + lexer.position();
                continue;
            }
            token = lexer.read_token(operand, keyword, want_values_);
            at = begin + lexer.position();
        }
        switch (token) {
        case Token::end:
            break; // not answered for a non-blank byte
        case Token::error:
            return std::unexpected(ContentSyntaxError{static_cast<std::size_t>(start - begin)});
        case Token::operand:
            if (keep) {
                if (operand.kind == OperandKind::name && has_escape(operand.text)) {
                    const std::size_t name_start = name_bytes_.size();
                    decode_name(operand.text, name_bytes_);
                    escaped_names_.push_back(
                        {operand_count_, name_start, name_bytes_.size() - name_start});
                }
                ++operand_count_;
            } else if (want_values_ && depth_ == 0) {
                truncated_ = true;
            }
            break;
        case Token::array_open:
        case Token::dictionary_open:
            if (depth_ >= max_nesting) {
                return std::unexpected(ContentSyntaxError{static_cast<std::size_t>(start - begin)});
            }
            open_is_array_.at(depth_++) = token == Token::array_open;
            break;
        case Token::array_close:
        case Token::dictionary_close:
            if (depth_ == 0 || open_is_array_.at(depth_ - 1) != (token == Token::array_close)) {
                break; // an unmatched closer carries nothing
            }
            --depth_;
            if (depth_ == 0 && want_values_) {
                if (operand_count_ < max_operands) {
                    ContentOperand& container = operands_[operand_count_++];
                    container = ContentOperand{};
                    container.kind =
                        token == Token::array_close ? OperandKind::array : OperandKind::dictionary;
                    container.text = std::string_view(start, 0);
                } else {
                    truncated_ = true;
                }
            }
            break;
        case Token::keyword:
            return finish_operation(operation, keyword, static_cast<std::size_t>(start - begin),
                                    static_cast<std::size_t>(at - begin));
        }
    }
}

std::expected<bool, ContentSyntaxError>
ContentTokenizer::finish_operation(ContentOperation& operation, std::string_view keyword,
                                   std::size_t start, std::size_t after) {
    // An operator inside an unclosed array ends it: what was open is dropped
    // and the operator applies to the operands before it.
    depth_ = 0;
    operation.offset = start;
    operation.inline_image = nullptr;
    if (keyword == "BI") {
        std::string last_escaped;
        if (!escaped_names_.empty()) {
            const EscapedName& last = escaped_names_.back();
            last_escaped = name_bytes_.substr(last.start, last.length);
        }
        Lexer lexer(content_, after);
        if (!lexer.skip_inline_image(inline_image_, std::move(last_escaped))) {
            return std::unexpected(ContentSyntaxError{start});
        }
        after = lexer.position();
        operand_count_ = 0;
        escaped_names_.clear();
        truncated_ = false;
        operation.inline_image = &inline_image_;
    }
    finish_names();
    position_ = after;
    operation.op = keyword;
    operation.operands = std::span<const ContentOperand>(operands_.data(), operand_count_);
    operation.operands_truncated = truncated_;
    return true;
}

std::expected<void, ContentSyntaxError> check_content_syntax(std::string_view content,
                                                             std::size_t start) {
    ContentTokenizer tokenizer(content, false, start);
    ContentOperation operation;
    while (true) {
        const auto next = tokenizer.next(operation);
        if (!next) {
            return std::unexpected(next.error());
        }
        if (!*next) {
            return {};
        }
    }
}

} // namespace veltrine::inspector
