/*
 * Reads one content level into flat storage: entries keep the operator code and an index range,
 * while the operands of all of them share one vector. The read clears what was held, pulls
 * operations from the tokenizer and passes the followed ones to hold(); replay() later rebuilds
 * each operation from its range. Names found inside the content stay views into it, so the content
 * must outlive the held operations.
 */
#include "content/held_operations.hpp"

#include <functional>

namespace veltrine::inspector {

std::expected<HeldOperations::Read, ContentSyntaxError>
HeldOperations::read(ContentTokenizer& tokenizer, std::string_view content) {
    clear();
    ContentOperation operation;
    // Both counts are tested before an operation is read, so the last one held may exceed the
    // operand limit: with 16,383 operands held, another 256 still fit in.
    while (entries_.size() < held_operation_limit && operands_.size() < held_operation_limit) {
        const auto next = tokenizer.next(operation);
        if (!next) {
            clear();
            return std::unexpected(next.error());
        }
        if (!*next) {
            return Read::all;
        }
        const OperatorCode code = operator_code(operation.op);
        if (code != OperatorCode::other) {
            hold(code, operation, content);
        }
    }
    return Read::some;
}

void HeldOperations::hold(OperatorCode code, const ContentOperation& operation,
                          std::string_view content) {
    Entry entry{.op = operation.op,
                .offset = operation.offset,
                .first = static_cast<std::uint32_t>(operands_.size()),
                .count = static_cast<std::uint32_t>(operation.operands.size()),
                .code = code,
                .truncated = operation.operands_truncated};
    // std::less_equal orders pointers even when they belong to different buffers, where the
    // built-in comparison promises nothing.
    const auto inside = [content](std::string_view text) {
        const char* const begin = content.data();
        return std::less_equal<>{}(begin, text.data()) &&
               std::less_equal<>{}(text.data() + text.size(), begin + content.size());
    };
    for (const ContentOperand& operand : operation.operands) {
        operands_.push_back(operand);
        // A decoded name lives in a buffer that the tokenizer's next call may change, so it is
        // copied. Appending to a deque leaves its existing strings in place, which keeps earlier
        // views valid.
        if (operand.kind == OperandKind::name && !inside(operand.text)) {
            operands_.back().text = names_.emplace_back(operand.text);
        }
    }
    if (code == OperatorCode::inline_image && operation.inline_image != nullptr) {
        entry.image = static_cast<std::uint32_t>(images_.size());
        images_.push_back(*operation.inline_image);
    }
    entries_.push_back(entry);
}

void HeldOperations::clear() {
    entries_.clear();
    operands_.clear();
    names_.clear();
    images_.clear();
}

} // namespace veltrine::inspector
