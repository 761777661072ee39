/*
 * Checks how PDF content is split into operations and how malformed content is reported. Callers
 * pass one ContentOperation to next again and again: true means it was filled, false means the
 * content has ended, and an error carries a byte offset. The describe helper folds that loop into
 * one string so that whole streams can be compared, while some tests look at operands directly.
 * The last tests hold check_content_syntax to the same verdict and offset as the loop, and probe
 * its start offset and nesting limit.
 */
#include "content/content_tokenizer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrine::inspector {
namespace {

// Operations written back as "op(operand operand ...)" with operands as
// kind letters and values, so whole streams compare in one line.
std::string describe(std::string_view content) {
    ContentTokenizer tokenizer(content);
    ContentOperation operation;
    std::string out;
    while (true) {
        auto more = tokenizer.next(operation);
        // An error ends the loop but keeps what was read before it, so "0 g (abc" gives "g(i0)
        // ERROR@4". This test must come before *more, which holds no value on error.
        if (!more) {
            return out + "ERROR@" + std::to_string(more.error().offset);
        }
        if (!*more) {
            return out;
        }
        out += std::string(operation.op) + "(";
        for (std::size_t i = 0; i < operation.operands.size(); ++i) {
            const auto& operand = operation.operands[i];
            out += i == 0 ? "" : " ";
            switch (operand.kind) {
            case OperandKind::null:
                out += "null";
                break;
            case OperandKind::boolean:
                out += operand.boolean ? "true" : "false";
                break;
            case OperandKind::integer:
                out += "i" + std::to_string(operand.integer);
                break;
            case OperandKind::real:
                // std::to_string writes six decimals, so a tiny real shows as r0.000000 and
                // precision has to be tested on the operand itself.
                out += "r" + std::to_string(operand.number);
                break;
            case OperandKind::name:
                out += "/" + std::string(operand.text);
                break;
            case OperandKind::string:
                out += "s" + std::string(operand.text);
                break;
            case OperandKind::array:
                out += "[]";
                break;
            case OperandKind::dictionary:
                out += "<<>>";
                break;
            }
        }
        // The trailing space follows the last operation too, so expected strings must end with
        // one.
        out += operation.operands_truncated ? "...) " : ") ";
    }
}

// The label becomes part of the test name, so it must be unique and made of letters, digits and
// underscores.
struct TokenizerCase {
    const char* label;
    std::string content;
    std::string expected;
};

class ContentTokenizerTable : public ::testing::TestWithParam<TokenizerCase> {};

TEST_P(ContentTokenizerTable, SplitsContentIntoOperations) {
    EXPECT_EQ(describe(GetParam().content), GetParam().expected);
}

// Unterminated strings are reported at their opening delimiter, byte 4 in "0 g (abc". An operator
// inside an open array discards the array with its elements: in "[1 2 q 3 w", q gets no operands
// and w gets only 3. A token that is no valid number acts as an operator and takes the pending
// operands, which is why --5 collects the five numbers before it.
INSTANTIATE_TEST_SUITE_P(
    Table, ContentTokenizerTable,
    ::testing::Values(
        TokenizerCase{"empty", "", ""},
        TokenizerCase{"numbers", "q 1 0 0 1 -72.5 .5 cm 0.1 g",
                      "q() cm(i1 i0 i0 i1 r-72.500000 r0.500000) g(r0.100000) "},
        TokenizerCase{"names_and_escapes", "/CS0 cs /PANTONE#20185#20C CS /A#2 Tf",
                      "cs(/CS0) CS(/PANTONE 185 C) Tf(/A#2) "},
        TokenizerCase{"strings_with_nested_parens", "BT (a\\) (b) c) Tj <4142> Tj ET",
                      "BT() Tj(s(a\\) (b) c)) Tj(s<4142>) ET() "},
        TokenizerCase{"arrays_and_dictionaries_are_one_operand",
                      "[(A) -20 (B)] TJ /OC <</MCID 3 /Sub [1 2]>> BDC [] 0 d",
                      "TJ([]) BDC(/OC <<>>) d([] i0) "},
        TokenizerCase{"comments", "% header\n0 g % grey\n1 G", "g(i0) G(i1) "},
        TokenizerCase{"keywords_that_are_values", "true false null MP", "MP(true false null) "},
        TokenizerCase{"operands_without_operator_at_end", "0 g 1 2 3", "g(i0) "},
        TokenizerCase{"stray_closers", ") } > ] >> 0 g", "g(i0) "},
        TokenizerCase{"operator_inside_open_array", "[1 2 q 3 w", "q() w(i3) "},
        TokenizerCase{"unterminated_string", "0 g (abc", "g(i0) ERROR@4"},
        TokenizerCase{"unterminated_hex_string", "<41", "ERROR@0"},
        TokenizerCase{"invalid_numbers_are_keywords", "1.2.3 -- w", "1.2.3() --() w() "},
        TokenizerCase{"huge_integer_saturates", "99999999999999999999 w",
                      "w(i9223372036854775807) "},
        TokenizerCase{"number_spellings", "5. .5 +.5 -0 007 --5 +- . w",
                      "--5(r5.000000 r0.500000 r0.500000 i0 i7) +-() .() w() "},
        TokenizerCase{"long_reals_take_the_full_conversion",
                      "1234567890123456789.5 0.0000000000000000000001 w",
                      "w(r1234567939550609408.000000 r0.000000) "}),
    [](const auto& test) { return std::string(test.param.label); });

// 16777217 is 2^24 + 1, which a float cannot hold, so number rounds to 16777216 while integer
// stays exact.
TEST(ContentTokenizer, NumbersAreSinglePrecision) {
    ContentTokenizer tokenizer("0.1 16777217 w");
    ContentOperation operation;
    ASSERT_TRUE(tokenizer.next(operation).value());
    ASSERT_EQ(operation.operands.size(), 2U);
    EXPECT_EQ(operation.operands[0].number, 0.10000000149011612);
    EXPECT_EQ(operation.operands[1].number, 16777216.0);
    EXPECT_EQ(operation.operands[1].integer, 16777217);
}

// Decoded names differ from the bytes in the content, so their text needs storage of its own, and
// decoding later names must not invalidate earlier ones. The last name has i = 39, giving /N#49,
// and hex 49 is I.
TEST(ContentTokenizer, EscapedNamesSurviveLaterOperands) {
    std::string content = "/A#41";
    for (int i = 0; i < 40; ++i) {
        content += " /N#4" + std::to_string(i % 10);
    }
    content += " SCN";
    ContentTokenizer tokenizer(content);
    ContentOperation operation;
    ASSERT_TRUE(tokenizer.next(operation).value());
    ASSERT_EQ(operation.operands.size(), 41U);
    EXPECT_EQ(operation.operands[0].text, "AA");
    EXPECT_EQ(operation.operands[40].text, "NI");
}

// The second operation prints without dots, so the truncation flag must be cleared for each new
// operation.
TEST(ContentTokenizer, TooManyOperandsAreTruncatedAndFlagged) {
    std::string content;
    for (std::size_t i = 0; i < ContentTokenizer::max_operands + 10; ++i) {
        content += "1 ";
    }
    content += "cm 0 g";
    EXPECT_TRUE(describe(content).ends_with(" i1...) g(i0) "));
}

// Offsets 0 to 63 open 64 levels, which is allowed; the bracket at offset 64 is one too many.
TEST(ContentTokenizer, DeepNestingIsASyntaxError) {
    EXPECT_EQ(describe(std::string(100, '[') + " q"), "ERROR@64");
}

// Recovery that recursed once per stray delimiter could exhaust the stack at this length.
TEST(ContentTokenizer, RecoversFromLongRunsOfStrayDelimiters) {
    EXPECT_EQ(describe(std::string(1'000'000, ')') + " 0 g"), "g(i0) ");
}

// Inline images: data is skipped, however much it looks like content.
const std::string binary_with_ei = std::string("\x00\xFF", 2) + " EI Q\x01" + std::string(1, '\0');

TEST(ContentTokenizer, InlineImageOfComputedLengthMayContainEI) {
    // 3 x 3 samples of 8-bit grey: 9 bytes, among them " EI Q".
    ASSERT_EQ(binary_with_ei.size(), 9U);
    // The nine computed bytes carry the reader past the EI inside the data to the real one. The
    // whole image is reported as a single BI without operands.
    const std::string content = "q BI /W 3 /H 3 /BPC 8 /CS /G ID " + binary_with_ei + " EI Q 0 g";
    EXPECT_EQ(describe(content), "q() BI() Q() g(i0) ");
}

// With a filter, the dimensions no longer give the data length, so the end must be searched for.
// The first EI is followed by binary bytes and is passed over; the second is followed by Q and
// accepted.
TEST(ContentTokenizer, FilteredInlineImageEndsAtAPlausibleEI) {
    const std::string content =
        "BI /W 10 /H 10 /BPC 8 /CS /RGB /F /Fl ID x\x9C EI \x01\x02\xFF EI Q 1 g";
    EXPECT_EQ(describe(content), "BI() Q() g(i1) ");
}

// The five bytes after "ID " are "EI EI", so /L must take precedence over searching for an EI.
TEST(ContentTokenizer, InlineImageWithLengthKey) {
    const std::string content = "BI /L 5 /F [/AHx] ID EI EI\n EI 0 g";
    EXPECT_EQ(describe(content), "BI() g(i0) ");
}

// The offset is that of BI, not of the data or the end of content, whether EI or ID is what never
// comes.
TEST(ContentTokenizer, InlineImageWithoutEndIsASyntaxError) {
    EXPECT_EQ(describe("q BI /W 1 /H 1 /BPC 8 /CS /G /F /DCT ID abcdef"), "q() ERROR@2");
    EXPECT_EQ(describe("BI /W 1 /H 1"), "ERROR@0");
}

// Eight one-bit samples make one byte of data, and EI counts even with nothing after it.
TEST(ContentTokenizer, InlineImageAtEndOfContent) {
    EXPECT_EQ(describe("BI /IM true /W 8 /H 1 ID \xAA EI"), "BI() ");
}

TEST(ContentOperators, KnowsTheContentLanguage) {
    for (const char* op : {"q", "Q", "cm", "scn", "BDC", "d0", "'", "\"", "T*", "W*"}) {
        EXPECT_TRUE(is_content_operator(op)) << op;
    }
    for (const char* op : {"", "QQ", "Im0", "endstream", "EIQ"}) {
        EXPECT_FALSE(is_content_operator(op)) << op;
    }
}

} // namespace
} // namespace veltrine::inspector

namespace veltrine::inspector {
namespace {

// The quick syntax check must agree with reading the operations one by one,
// since the passes record nothing for content the check rejects.
TEST(ContentSyntaxCheck, AgreesWithTheTokenizerOnRandomContent) {
    // Pieces are joined without separators, so neighbours can fuse into new tokens, such as two
    // "<" into "<<".
    const std::vector<std::string> pieces = {
        " ",      "\n",    "q",    "Q",      "1",
        "-.5",    "1.2.3", "true", "null",   "/N",
        "/B#49",  "(",     ")",    "\\",     "<",
        ">",      "<<",    ">>",   "[",      "]",
        "{",      "}",     "%c\n", "BI",     "ID",
        "EI",     "/W 1",  "/H 1", "/BPC 8", "/CS /G",
        "/F /Fl", "\x01",  "<41>", "(s)",    "BI /W 1 /H 1 /BPC 8 /CS /G ID x EI"};
    // The fixed seed makes every run generate the same content, so a failure can be repeated.
    std::uint32_t seed = 12345;
    const auto next_random = [&seed] {
        seed = seed * 1664525U + 1013904223U;
        // The low bits of such a generator repeat with short periods, so they are dropped before
        // the modulo.
        return seed >> 8U;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string content;
        const auto length = next_random() % 40;
        for (std::uint32_t i = 0; i < length; ++i) {
            content += pieces[next_random() % pieces.size()];
        }
        ContentTokenizer tokenizer(content);
        ContentOperation operation;
        std::optional<std::size_t> error;
        while (true) {
            auto more = tokenizer.next(operation);
            if (!more) {
                error = more.error().offset;
                break;
            }
            if (!*more) {
                break;
            }
        }
        const auto checked = check_content_syntax(content);
        // This has to be an ASSERT, because checked.error() below may be read only when checked
        // holds no value.
        ASSERT_EQ(checked.has_value(), !error.has_value()) << content;
        if (error) {
            EXPECT_EQ(checked.error().offset, *error) << content;
        }
    }
}

TEST(ContentSyntaxCheck, StartsWhereItIsTold) {
    const std::string content = "( q 0 g";
    // The open parenthesis at offset 0 never closes; starting at 2 skips it.
    EXPECT_FALSE(check_content_syntax(content));
    EXPECT_TRUE(check_content_syntax(content, 2));
    EXPECT_TRUE(check_content_syntax(content, content.size() + 1)) << "past the end reads nothing";
}

// Each q drops the two open arrays, so depth never passes 2 although 200 brackets are opened.
// Arrays still open at the end are no error by themselves. The keyword true is a value and resets
// nothing, so 40 + 40 brackets exceed the limit of 64.
TEST(ContentSyntaxCheck, DeepNestingResetByOperators) {
    std::string content;
    for (int i = 0; i < 100; ++i) {
        content += "[[ q ";
    }
    EXPECT_TRUE(check_content_syntax(content));
    EXPECT_FALSE(check_content_syntax(std::string(65, '[')));
    EXPECT_TRUE(check_content_syntax(std::string(64, '[')));
    EXPECT_FALSE(check_content_syntax(std::string(40, '[') + " true " + std::string(40, '[')));
}

} // namespace
} // namespace veltrine::inspector
