// The operations of one content level that the passes follow, read in one
// pass over the content and held until the whole level is known to split:
// content that cannot be split records nothing.
#pragma once

#include "content/content_tokenizer.hpp"
#include "content/operator_code.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace veltrine::inspector {

// Operations or operands held per content level, about 700 KB at most; a
// level with more is checked to its end, then read on after them
// (content_scan.cpp).
inline constexpr std::size_t held_operation_limit = 16'384;

class HeldOperations {
public:
    enum class Read : std::uint8_t {
        all,  // the content ends after the held operations
        some, // the bound was reached: the tokenizer stands after the last held one
    };

    // Drops what was held before, then reads operations from `tokenizer`
    // (over `content`), holding those whose operator the passes follow, until
    // the content ends or the bound is reached. Nothing is held after a
    // syntax error. The storage is kept from one reading to the next.
    std::expected<Read, ContentSyntaxError> read(ContentTokenizer& tokenizer,
                                                 std::string_view content);
    void clear();

    // Calls visit(code, operation) for each held operation in content order.
    template <typename Visit>
    void replay(Visit&& visit) const {
        ContentOperation operation;
        for (const Entry& entry : entries_) {
            operation.op = entry.op;
            operation.offset = entry.offset;
            operation.operands =
                std::span<const ContentOperand>(operands_).subspan(entry.first, entry.count);
            operation.operands_truncated = entry.truncated;
            operation.inline_image = entry.image == no_image ? nullptr : &images_[entry.image];
            visit(entry.code, operation);
        }
    }

private:
    static constexpr std::uint32_t no_image = UINT32_MAX;
    struct Entry {
        std::string_view op;
        std::size_t offset = 0;
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        std::uint32_t image = no_image;
        OperatorCode code = OperatorCode::other;
        bool truncated = false;
    };
    void hold(OperatorCode code, const ContentOperation& operation, std::string_view content);

    std::vector<Entry> entries_;
    std::vector<ContentOperand> operands_;
    // Names whose "#" escapes the tokenizer decoded outside the content.
    std::deque<std::string> names_;
    std::vector<InlineImageDictionary> images_;
};

} // namespace veltrine::inspector
