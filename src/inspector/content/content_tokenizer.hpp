// Turns decoded content-stream bytes into operations: an operator and the
// operands written before it.
//
// A tight scanner over the bytes. Operands are light views
// (graphics/content_operand.hpp); arrays and dictionaries are checked for
// well-formedness and then stand as one operand without their elements,
// since no operator the engine follows reads them.
// Inline image data is skipped, binary data containing "EI" included.
#pragma once

#include "graphics/content_operand.hpp"
#include "graphics/inline_image_dictionary.hpp"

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

// Checks that the content from `start` (between two operations) to its end
// splits into operations: next() will not fail on content that passes. The
// same reading as next(), keeping nothing.
std::expected<void, ContentSyntaxError> check_content_syntax(std::string_view content,
                                                             std::size_t start = 0);

// True for the operators of the PDF content-stream language.
bool is_content_operator(std::string_view keyword);

} // namespace veltrine::inspector
