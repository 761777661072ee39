#include "content/content_lexer.hpp"

#include <veltrine/support/hex_digit.hpp>

#include <limits>

namespace veltrine::inspector::content_syntax {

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

// One pass over the token. Integers saturate at 64 bits; reals of up to 15 or
// so significant digits are one exact division, longer ones go through the
// full decimal conversion.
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

ContentLexer::Token ContentLexer::read_token(ContentOperand& operand, std::string_view& keyword,
                                             bool values) {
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

} // namespace veltrine::inspector::content_syntax
