// An operand of a content-stream operator, as the content passes and the
// records they feed (colours, images) read it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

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

} // namespace veltrine::inspector
