/*
 * Splits content-stream bytes into operations: next gathers operands until an operator arrives,
 * and finish_operation then hands them out together. Numbers, operators and word values are read
 * in the loop itself, while a token that starts with a delimiter goes to ContentLexer. The
 * operation points into the content and into the tokenizer's own operands, name bytes and inline
 * image, so it must be used or copied before next is called again. A syntax error leaves position_
 * where the failed call began. check_content_syntax runs the same loop with values off, just to
 * learn whether the content reads to its end.
 */
#include "content/content_tokenizer.hpp"

#include "content/content_lexer.hpp"

#include <algorithm>

namespace veltrine::inspector {

using content_syntax::char_class;
using content_syntax::ContentLexer;
using content_syntax::decode_name;
using content_syntax::has_escape;
using content_syntax::is_whitespace;
using content_syntax::NumberDigits;
using content_syntax::read_number;
using content_syntax::regular;

// A start past the end is clamped to the content's size, so next then reports the end at once.
ContentTokenizer::ContentTokenizer(std::string_view content, bool want_values, std::size_t start)
    : content_(content), want_values_(want_values), position_(std::min(start, content.size())) {}

void ContentTokenizer::finish_names() {
    // Views are set only once the last name is decoded: name_bytes_ may move its storage as it
    // grows, which would leave earlier views dangling.
    for (const EscapedName& name : escaped_names_) {
        operands_[name.operand].text =
            std::string_view(name_bytes_).substr(name.start, name.length);
    }
}

std::expected<bool, ContentSyntaxError> ContentTokenizer::next(ContentOperation& operation) {
    using Token = ContentLexer::Token;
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
            // The position now stands at the end, so further calls keep answering false.
            return false;
        }
        const char* const start = at;
        // Operands outside arrays and dictionaries are kept, up to the limit.
        const bool keep = want_values_ && depth_ == 0 && operand_count_ < max_operands;
        // Nested, surplus and unwanted values go to the scratch operand, so one reading path
        // serves all cases and they take up no slot.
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
                // For "-12.5" this reads mantissa 125 with one fraction digit, which write_fast
                // turns into -12.5.
                at = read_digits(at, end, digits);
                // Anything else regular after the digits ("1.2.3", "--5",
                // "5a") makes the token an operator.
                number = at >= end || char_class(*at) != regular;
            }
            while (at < end && char_class(*at) == regular) {
                ++at;
            }
            const std::string_view text(start, static_cast<std::size_t>(at - start));
            // A lone "-" or "." passes the test above without a single digit and so becomes an
            // operator.
            if (number && digits.digits > 0) {
                token = Token::operand;
                if (!keep) {
                    operand.kind = OperandKind::real; // dropped: only its kind counts
                } else if (digits.fast()) {
                    digits.write_fast(operand);
                } else {
                    // Reached with more than 18 digits, or by a real whose mantissa is 2^53 or
                    // more and may not fit a double exactly. The token is then read again from its
                    // text.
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
            ContentLexer lexer(content_, static_cast<std::size_t>(at - begin));
            lexer.skip_blank();
            if (lexer.position() != static_cast<std::size_t>(at - begin)) {
                at = begin + lexer.position();
                // Something blank was skipped, so the loop starts over: the byte now reached may
                // be regular and belong to the branch above, or the content may have ended.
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
                    // Only the range is kept for now, and the operand's text stays as written
                    // until finish_names. With 5 bytes already decoded, a name of 3 bytes is
                    // stored as start 5, length 3.
                    escaped_names_.push_back(
                        {operand_count_, name_start, name_bytes_.size() - name_start});
                }
                ++operand_count_;
            } else if (want_values_ && depth_ == 0) {
                // Operands past the limit are not an error; the flag tells the consumer that the
                // list is cut short.
                truncated_ = true;
            }
            break;
        case Token::array_open:
        case Token::dictionary_open:
            // Up to max_nesting open containers are accepted and one more is an error, which keeps
            // the index below in range.
            if (depth_ >= max_nesting) {
                return std::unexpected(ContentSyntaxError{static_cast<std::size_t>(start - begin)});
            }
            open_is_array_.at(depth_++) = token == Token::array_open;
            break;
        case Token::array_close:
        case Token::dictionary_close:
            // In "[ 1 >> 2 ]" the ">>" meets an open array and is ignored, so the array stays open
            // until the "]".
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
                    // The container counts as one operand with its kind alone, as what stood
                    // inside was not kept. Its text is an empty view placed at the closer.
                    container.text = content_.substr(static_cast<std::size_t>(start - begin), 0);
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
            // name_bytes_ is cleared at the start of each next, so this can only be an escaped
            // name among the operands before "BI".
            const EscapedName& last = escaped_names_.back();
            last_escaped = name_bytes_.substr(last.start, last.length);
        }
        ContentLexer lexer(content_, after);
        if (!lexer.skip_inline_image(inline_image_, std::move(last_escaped))) {
            return std::unexpected(ContentSyntaxError{start});
        }
        after = lexer.position();
        // Operands written before "BI" do not belong to the image, so they are discarded along
        // with the escaped names that refer to them.
        operand_count_ = 0;
        escaped_names_.clear();
        truncated_ = false;
        operation.inline_image = &inline_image_;
    }
    // Must come after the last decode_name and before the operands are handed out, or escaped
    // names would be seen still encoded.
    finish_names();
    position_ = after;
    operation.op = keyword;
    operation.operands = std::span<const ContentOperand>(operands_.data(), operand_count_);
    operation.operands_truncated = truncated_;
    return true;
}

std::expected<void, ContentSyntaxError> check_content_syntax(std::string_view content,
                                                             std::size_t start) {
    // With values off no operands are stored, yet bad tokens and too deep nesting are still found.
    // Error offsets count from the beginning of `content`, not from `start`.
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
