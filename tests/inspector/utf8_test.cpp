#include <veltrine/support/utf8.hpp>

#include <gtest/gtest.h>

namespace veltrine::inspector {
namespace {

struct LossyCase {
    const char* label;
    std::string input;
    std::string expected;
};

class Utf8Lossy : public ::testing::TestWithParam<LossyCase> {};

TEST_P(Utf8Lossy, ReplacesEachMaximalInvalidSubsequenceOnce) {
    const auto& sample = GetParam();
    EXPECT_EQ(utf8_lossy(sample.input), sample.expected);
    EXPECT_EQ(is_valid_utf8(sample.input), sample.input == sample.expected);
}

const std::string fffd = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Lossy,
    ::testing::Values(LossyCase{"ascii", "Job 12.pdf", "Job 12.pdf"},
                      LossyCase{"two_byte", "Gr\xC3\xBC n", "Gr\xC3\xBC n"},
                      LossyCase{"four_byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                      LossyCase{"lone_latin1", "Caf\xE9", "Caf" + fffd},
                      LossyCase{"windows_quote", "it\x92s", "it" + fffd + "s"},
                      LossyCase{"truncated_three_byte_is_one", "a\xE2\x82", "a" + fffd},
                      LossyCase{"overlong_slash", "\xC0\xAF", fffd + fffd},
                      LossyCase{"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
                      LossyCase{"above_max", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
                      LossyCase{"stray_continuation", "\x80x", fffd + "x"}),
    [](const auto& test) { return std::string(test.param.label); });

TEST(AppendUtf8, EncodesScalarsAndReplacesTheRest) {
    std::string out;
    append_utf8(out, U'A');
    append_utf8(out, U'\u00E9');
    append_utf8(out, U'\u20AC');
    append_utf8(out, U'\U0001F600');
    append_utf8(out, static_cast<char32_t>(0xD800));
    EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" + fffd);
}

TEST(DecodeUtf8, ReadsBackEachLengthOfSequence) {
    for (const char32_t code_point : {U'A', U'\u00E9', U'\u20AC', U'\U0001F600', U'\U0010FFFF'}) {
        std::string encoded;
        append_utf8(encoded, code_point);
        ASSERT_EQ(utf8_sequence_length(encoded, 0), encoded.size());
        EXPECT_EQ(decode_utf8(encoded), code_point) << encoded;
    }
}

} // namespace
} // namespace veltrine::inspector
