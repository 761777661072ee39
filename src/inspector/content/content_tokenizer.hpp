// Turns decoded content-stream bytes into operations: an operator and the
// operands written before it.
//
// A tight scanner over the bytes. Operands are light views: numbers carry
// their single-precision value, names their decoded bytes; arrays and
// dictionaries are checked for well-formedness and then stand as one operand
// without their elements, since no operator the engine follows reads them.
// Inline image data is skipped, binary data containing "EI" included.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltrine::inspector {

enum class OperandKind : std::uint8_t {
    null,
    boolean,
    integer,
    real,
    name,
    string,
    array,
    dictionary,
};

struct ContentOperand {
    OperandKind kind = OperandKind::null;
    bool boolean = false;
    // Integers and reals: the value in single precision, widened.
    double number = 0.0;
    // Integers: the value as written (saturated to 64 bits).
    std::int64_t integer = 0;
    // Names: the bytes after the slash with "#" escapes decoded.
    // Strings: the token as written, delimiters included.
    std::string_view text;

    [[nodiscard]] bool is_number() const {
        return kind == OperandKind::integer || kind == OperandKind::real;
    }
};

// What an inline image's dictionary says of the image, keys in full or
// abbreviated (/W or /Width, ...).
struct InlineImageDictionary {
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    std::optional<std::int64_t> bits_per_component;
    bool image_mask = false;
    // /CS: the name as written ("G", "DeviceRGB", a resource name), or for
    // an array the name that starts it ("I", "Indexed", ...).
    std::optional<std::string> color_space;
    bool color_space_is_array = false;
};

struct ContentOperation {
    std::string_view op;
    std::span<const ContentOperand> operands;
    // More operands were written than an operation can hold; only the first
    // `max_operands` are kept.
    bool operands_truncated = false;
    // Offset of the operator in the content.
    std::size_t offset = 0;
    // For "BI", the image's dictionary (the operation has no operands): valid
    // until the next call, like the operands.
    const InlineImageDictionary* inline_image = nullptr;
};

// The content cannot be split into operations (an unterminated string or
// inline image, for example).
struct ContentSyntaxError {
    std::size_t offset = 0;
};

class ContentTokenizer {
public:
    static constexpr std::size_t max_operands = 256;
    static constexpr std::size_t max_nesting = 64;

    // Without values, operands carry their kind only (numbers read as reals
    // of no particular value): enough to check that content splits. Reading
    // starts at `start`, which must lie between two operations.
    explicit ContentTokenizer(std::string_view content, bool want_values = true,
                              std::size_t start = 0);

    // Reads the next operation. Answers false at the end of the content. The
    // operation's views stay valid until the next call.
    std::expected<bool, ContentSyntaxError> next(ContentOperation& operation);

    // Where the next operation is read from.
    [[nodiscard]] std::size_t position() const { return position_; }

private:
    // Ends the operation at the operator `keyword` that starts at `start`;
    // `after` is where the next one is read.
    std::expected<bool, ContentSyntaxError> finish_operation(ContentOperation& operation,
                                                             std::string_view keyword,
                                                             std::size_t start, std::size_t after);
    void finish_names();

    std::string_view content_;
    bool want_values_;
    std::size_t position_ = 0;
    // The operands of the operation being read; past max_operands they are
    // dropped and the operation is flagged.
    std::array<ContentOperand, max_operands> operands_;
    std::size_t operand_count_ = 0;
    bool truncated_ = false;
    // Decoded names that contained "#" escapes; operands refer to them by
    // offset until the operation is complete, since the buffer may grow.
    struct EscapedName {
        std::size_t operand = 0;
        std::size_t start = 0;
        std::size_t length = 0;
    };
    std::string name_bytes_;
    std::vector<EscapedName> escaped_names_;
    // Open arrays (true) and dictionaries (false) while an operand is read.
    std::array<bool, max_nesting> open_is_array_{};
    std::size_t depth_ = 0;
    // The dictionary of the inline image skipped last.
    InlineImageDictionary inline_image_;
};

// A number operand's value (single precision, widened); nothing for others.
inline std::optional<double> number_value(const ContentOperand& operand) {
    if (operand.is_number()) {
        return operand.number;
    }
    return std::nullopt;
}

// The first operand when it is a name: the operation's "name operand".
inline const ContentOperand* name_operand(std::span<const ContentOperand> operands) {
    if (operands.empty() || operands.front().kind != OperandKind::name) {
        return nullptr;
    }
    return &operands.front();
}

// Checks that the content from `start` (between two operations) to its end
// splits into operations: next() will not fail on content that passes. The
// same reading as next(), keeping nothing.
std::expected<void, ContentSyntaxError> check_content_syntax(std::string_view content,
                                                             std::size_t start = 0);

// True for the operators of the PDF content-stream language.
bool is_content_operator(std::string_view keyword);

} // namespace veltrine::inspector
