/*
 * Builds ICC profiles byte by byte and checks what the parser reads from them: header fields,
 * fingerprint and description. Small builders nest, with tag bodies going into a tag list and the
 * list into a complete profile, and single fields are then overwritten to damage it at a chosen
 * place. Two outcomes are kept apart throughout: a bad header yields no profile at all, while a
 * bad tag table costs just the description. Offsets written into tests depend on the layout these
 * builders produce, so a change there shifts them.
 */
#include "icc/icc_profile_parser.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltrine::inspector {
namespace {

using namespace std::string_literals;

// --- Building profiles -----------------------------------------------------

std::string u32(std::uint32_t value) {
    std::string out;
    // The shift is signed so that it can drop below zero and end the loop; an unsigned one would
    // wrap round. For 144 the bytes come out as 00 00 00 90.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> static_cast<unsigned>(shift)) & 0xFFU));
    }
    return out;
}

// A copy of bytes with a big-endian value written over bytes[at..at+4).
std::string patched(std::string bytes, std::size_t at, std::uint32_t value) {
    // At least four bytes must follow `at`. With fewer, replace() would lengthen the string and
    // every later offset would be off.
    bytes.replace(at, 4, u32(value));
    return bytes;
}

// Units are written one at a time with no pairing check, which lets the UTF-16 cases below pass in
// lone surrogates.
std::string utf16be(const std::u16string& text) {
    std::string out;
    for (const char16_t unit : text) {
        out.push_back(static_cast<char>(unit >> 8U));
        out.push_back(static_cast<char>(unit & 0xFFU));
    }
    return out;
}

// A textDescriptionType tag: the ASCII part (count bytes) followed by the
// empty Unicode and ScriptCode parts real v2 profiles carry.
std::string desc_tag(const std::string& ascii) {
    // The count is the size of the text as given, with no terminator added, so a case that wants
    // NULs inside the count passes them in. The tail is 78 bytes, which makes a tag for "X" 12 + 1
    // + 78 = 91 bytes long.
    return "desc"s + u32(0) + u32(static_cast<std::uint32_t>(ascii.size())) + ascii +
           std::string(4 + 4 + 2 + 1 + 67, '\0');
}

struct MlucRecord {
    std::string language; // language and country, 4 characters: "enUS"
    std::string text;     // already UTF-16BE
};

std::string mluc_tag(const std::vector<MlucRecord>& records) {
    // The head is 16 bytes: type, a zero word, record count and record size 12. The first record
    // therefore has its language at 16, its length at 20 and its string offset at 24, the places
    // that the damaged cases overwrite.
    std::string head = "mluc"s + u32(0) + u32(static_cast<std::uint32_t>(records.size())) + u32(12);
    std::string strings;
    // String offsets count from the start of the tag. One record puts the strings at 16 + 12 = 28,
    // two put them at 40. This holds only while each language is exactly four bytes.
    const std::size_t strings_start = head.size() + 12 * records.size();
    for (const auto& record : records) {
        head += record.language + u32(static_cast<std::uint32_t>(record.text.size())) +
                u32(static_cast<std::uint32_t>(strings_start + strings.size()));
        // Appended after the record is written, because the record's offset is the size of the
        // strings before this one.
        strings += record.text;
    }
    return head + strings;
}

// The signature must be four bytes, or the twelve-byte table entries and the offsets computed from
// them no longer line up.
struct Tag {
    std::string signature;
    std::string body;
};

// Offsets of the pieces of tag table entry i.
constexpr std::size_t entry_offset(std::size_t i) {
    // The 128-byte header and the four-byte tag count come first, then entries of signature,
    // offset and size. Entry 0 starts at 132, so its offset field is at 136 and its size field at
    // 140.
    return 132 + 12 * i + 4;
}
constexpr std::size_t entry_size(std::size_t i) {
    return 132 + 12 * i + 8;
}

// A v4.3 RGB display profile holding the tags, their bodies laid out after the
// tag table on four-byte boundaries.
std::string profile_with(const std::vector<Tag>& tags) {
    std::string header(128, '\0');
    header.replace(4, 4, "lcms");
    header[8] = '\x04';
    // The high half of this byte is the minor version and the low half the fix level, so 0x30
    // reads as 3 and 0.
    header[9] = '\x30';
    header.replace(12, 4, "mntr");
    header.replace(16, 4, "RGB ");
    header.replace(20, 4, "XYZ ");
    header.replace(36, 4, "acsp");

    std::string table = u32(static_cast<std::uint32_t>(tags.size()));
    std::string bodies;
    const std::size_t bodies_start = 132 + 12 * tags.size();
    for (const auto& tag : tags) {
        // The offset is taken before the body is appended, and the size is that of the body
        // without padding. The parser therefore sees the exact tag length even where zero bytes
        // follow it.
        table += tag.signature + u32(static_cast<std::uint32_t>(bodies_start + bodies.size())) +
                 u32(static_cast<std::uint32_t>(tag.body.size()));
        bodies += tag.body;
        // Rounds up to the next multiple of four: a 91-byte body is filled to 92, and one that
        // already fits stays as it is.
        bodies.resize((bodies.size() + 3) / 4 * 4, '\0');
    }
    std::string profile = header + table + bodies;
    // The size field at the very start can be filled in only now that the total length is known.
    return patched(profile, 0, static_cast<std::uint32_t>(profile.size()));
}

// The description tag as entry `index`, after entries that are not one.
std::string description_at_entry(std::size_t index) {
    std::vector<Tag> tags(index, Tag{"cprt", desc_tag("Copyright")});
    tags.push_back({"desc", desc_tag("Late")});
    return profile_with(tags);
}

const std::string fffd = "\xEF\xBF\xBD";

// --- SHA-256 ---------------------------------------------------------------

struct DigestCase {
    const char* label;
    std::string input;
    const char* expected;
};

class Sha256Hex : public ::testing::TestWithParam<DigestCase> {};

TEST_P(Sha256Hex, MatchesKnownDigests) {
    EXPECT_EQ(sha256_hex(GetParam().input), GetParam().expected);
}

// The "two_blocks" input is 56 bytes, which leaves no room in a 64-byte block for the end marker
// and the length, so padding spills into a second one. A million bytes fill 15625 blocks exactly
// and leave the padding a block of its own. The s suffix keeps the NUL and the b after it; a plain
// literal would stop at "a".
INSTANTIATE_TEST_SUITE_P(
    Sha256Digests, Sha256Hex,
    ::testing::Values(
        DigestCase{"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        DigestCase{"abc", "abc",
                   "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        DigestCase{"two_blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                   "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        DigestCase{"embedded_nul", "a\0b"s,
                   "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138"},
        DigestCase{"million_a", std::string(1'000'000, 'a'),
                   "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}),
    [](const auto& test) { return std::string(test.param.label); });

// --- Header ----------------------------------------------------------------

// Header and an empty tag table: 132 bytes.
std::string minimal_profile() {
    return profile_with({});
}

TEST(IccHeader, MinimalProfileIsReadableWithoutDescription) {
    // The size field disagreeing with the length is not a reason to refuse.
    const std::string data = patched(minimal_profile(), 0, 99999);
    const auto profile = parse_icc_profile(data);
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->description, std::nullopt);
    EXPECT_EQ(profile->size_bytes, 132U);
    EXPECT_EQ(profile->fingerprint, sha256_hex(data));
    EXPECT_EQ(profile->version, "4.3.0");
    EXPECT_EQ(profile->color_space, "RGB");
    EXPECT_EQ(profile->device_class, "mntr");
}

TEST(IccHeader, FingerprintAndSizeCoverTheWholeData) {
    const std::string data = profile_with({{"desc", desc_tag("Display")}});
    const auto profile = parse_icc_profile(data);
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->size_bytes, data.size());
    EXPECT_EQ(profile->fingerprint, sha256_hex(data));
    // The first 132 bytes alone must hash differently, which shows that the fingerprint is not
    // taken from the header and count only.
    EXPECT_NE(profile->fingerprint, sha256_hex(data.substr(0, 132)));
}

struct RejectedCase {
    const char* label;
    std::string data;
};

class IccRejected : public ::testing::TestWithParam<RejectedCase> {};

TEST_P(IccRejected, YieldsNothing) {
    EXPECT_EQ(parse_icc_profile(GetParam().data), std::nullopt);
}

// The smallest accepted input is 132 bytes, header plus tag count, so 131 is refused even though
// the header is whole. The signature must be at offset 36 and in lower case; finding it four bytes
// later does not help.
INSTANTIATE_TEST_SUITE_P(
    IccTable, IccRejected,
    ::testing::Values(RejectedCase{"empty", ""},
                      RejectedCase{"one_byte_short", minimal_profile().substr(0, 131)},
                      RejectedCase{"no_acsp", patched(minimal_profile(), 36, 0)},
                      RejectedCase{"acsp_misplaced",
                                   patched(minimal_profile(), 36, 0).replace(40, 4, "acsp")},
                      RejectedCase{"acsp_upper_case", minimal_profile().replace(36, 4, "ACSP")}),
    [](const auto& test) { return std::string(test.param.label); });

struct VersionCase {
    const char* label;
    char major;
    char minor_and_fix;
    const char* expected;
};

class IccVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(IccVersion, JoinsTheDecimalDigits) {
    std::string data = minimal_profile();
    // Byte 8 is used whole as the major version, while byte 9 is split into two halves. For 0x4F
    // that gives 4 and 15, so a part can have two digits and the text reads "2.4.15".
    data[8] = GetParam().major;
    data[9] = GetParam().minor_and_fix;
    const auto profile = parse_icc_profile(data);
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->version, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(IccTable, IccVersion,
                         ::testing::Values(VersionCase{"v4_3", '\x04', '\x30', "4.3.0"},
                                           VersionCase{"v2_1", '\x02', '\x10', "2.1.0"},
                                           VersionCase{"fix_above_nine", '\x02', '\x4F', "2.4.15"},
                                           VersionCase{"all_high", '\xFF', '\xFF', "255.15.15"},
                                           VersionCase{"all_zero", '\x00', '\x00', "0.0.0"}),
                         [](const auto& test) { return std::string(test.param.label); });

struct SignatureCase {
    const char* label;
    std::string bytes; // four bytes
    std::string expected;
};

class IccHeaderText : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(IccHeaderText, ColorSpaceAndDeviceClassAreDecodedAndTrimmed) {
    const auto& sample = GetParam();
    std::string data = minimal_profile();
    // The same bytes go into both fields, colour space at 16 and device class at 12, so each case
    // checks that they are decoded alike.
    data.replace(16, 4, sample.bytes);
    data.replace(12, 4, sample.bytes);
    const auto profile = parse_icc_profile(data);
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->color_space, sample.expected);
    EXPECT_EQ(profile->device_class, sample.expected);
}

// Blank fields give an empty text, not a missing one, unlike a blank description. The no-break
// space literal is split in two because a hex escape takes in every hex digit that follows, and
// "ab" would become part of it.
INSTANTIATE_TEST_SUITE_P(IccTable, IccHeaderText,
                         ::testing::Values(SignatureCase{"trailing_space", "RGB ", "RGB"},
                                           SignatureCase{"all_spaces_give_empty_text", "    ", ""},
                                           SignatureCase{"full_width", "CMYK", "CMYK"},
                                           SignatureCase{"tab_and_newline", "\tLa\n", "La"},
                                           // U+00A0 at either end is white space too.
                                           SignatureCase{"no_break_space",
                                                         "\xC2\xA0"
                                                         "ab",
                                                         "ab"},
                                           SignatureCase{"invalid_byte", "X\xFFY ",
                                                         "X" + fffd + "Y"}),
                         [](const auto& test) { return std::string(test.param.label); });

// --- Description -----------------------------------------------------------

struct DescriptionCase {
    const char* label;
    std::string data;
    std::optional<std::string> expected;
};

class IccDescription : public ::testing::TestWithParam<DescriptionCase> {};

// Shared by all the description tables below. Their data keeps an intact header, so a failure of
// the first assertion means that tag damage has spread to the whole profile.
TEST_P(IccDescription, WalksTheTagTable) {
    const auto& sample = GetParam();
    const auto profile = parse_icc_profile(sample.data);
    // A damaged tag table never costs the rest of the profile.
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->color_space, "RGB");
    EXPECT_EQ(profile->size_bytes, sample.data.size());
    EXPECT_EQ(profile->description, sample.expected);
}

const MlucRecord english{"enUS", utf16be(u"Display P3")};
const MlucRecord german{"deDE", utf16be(u"Bildschirm P3")};

// Wraps raw UTF-16 bytes in a one-record profile, so a case can give an odd number of bytes or
// broken pairs.
std::string mluc_text(const std::string& utf16) {
    return profile_with({{"desc", mluc_tag({{"enUS", utf16}})}});
}

// Tag data starts right after the table: at 144 for a single entry.
constexpr std::uint32_t single_tag_start = 144;

// The first description entry with text left after trimming wins, and a blank one lets the search
// go on. In a multi-language tag the first record is used whatever its language. NULs are removed
// only at the end, so "A\0B\0" keeps its inner one. Entries 0 to 255 are searched, which puts
// index 256 out of reach.
INSTANTIATE_TEST_SUITE_P(
    IccReadable, IccDescription,
    ::testing::Values(
        DescriptionCase{"v2_desc_nul_padded",
                        profile_with({{"desc", desc_tag("sRGB IEC61966-2.1\0\0\0\0"s)}}),
                        "sRGB IEC61966-2.1"},
        DescriptionCase{"v4_mluc_first_record",
                        profile_with({{"desc", mluc_tag({english, german})}}), "Display P3"},
        DescriptionCase{"mluc_first_record_whatever_language",
                        profile_with({{"desc", mluc_tag({german, english})}}), "Bildschirm P3"},
        DescriptionCase{"after_other_tags",
                        profile_with({{"cprt", desc_tag("Copyright")},
                                      {"wtpt", "XYZ "s + std::string(16, '\0')},
                                      {"desc", desc_tag("Found")}}),
                        "Found"},
        DescriptionCase{
            "blank_first_entry_then_text",
            profile_with({{"desc", desc_tag("  \t\0\0"s)}, {"desc", desc_tag("Second")}}),
            "Second"},
        DescriptionCase{
            "unicode_blank_first_entry",
            profile_with({{"desc", mluc_tag({{"enUS", utf16be(u"\u3000\u00A0\u2028")}})},
                          {"desc", desc_tag("Second")}}),
            "Second"},
        DescriptionCase{
            "trimmed_inside_kept",
            profile_with({{"desc",
                           mluc_tag({{"enUS", utf16be(u"\u2003 Coated  FOGRA39\u0085\u202F")}})}}),
            "Coated  FOGRA39"},
        DescriptionCase{"desc_invalid_utf8", profile_with({{"desc", desc_tag("Caf\xE9")}}),
                        "Caf" + fffd},
        DescriptionCase{"desc_nul_only_at_end_removed",
                        profile_with({{"desc", desc_tag("A\0B\0"s)}}), "A\0B"s},
        DescriptionCase{"no_desc_entry", profile_with({{"cprt", desc_tag("Copyright")}}),
                        std::nullopt},
        DescriptionCase{"last_entry_inside_the_limit", description_at_entry(255), "Late"},
        DescriptionCase{"entry_past_the_limit", description_at_entry(256), std::nullopt}),
    [](const auto& test) { return std::string(test.param.label); });

// These entries are passed over and the walk goes on, so "Second" is found. A size of 3 can't hold
// the four-byte type, a record count of 0 leaves nothing to read, and a record size of 11 is below
// the twelve bytes a record needs.
INSTANTIATE_TEST_SUITE_P(
    IccSkippedEntries, IccDescription,
    ::testing::Values(DescriptionCase{"unknown_tag_type",
                                      profile_with({{"desc", "text"s + u32(0) + "Plain text"},
                                                    {"desc", desc_tag("Second")}}),
                                      "Second"},
                      DescriptionCase{"tag_size_below_four",
                                      patched(profile_with({{"desc", desc_tag("First")},
                                                            {"desc", desc_tag("Second")}}),
                                              entry_size(0), 3),
                                      "Second"},
                      DescriptionCase{"mluc_without_records",
                                      profile_with({{"desc", patched(mluc_tag({english}), 8, 0)},
                                                    {"desc", desc_tag("Second")}}),
                                      "Second"},
                      DescriptionCase{"mluc_record_size_below_twelve",
                                      profile_with({{"desc", patched(mluc_tag({english}), 12, 11)},
                                                    {"desc", desc_tag("Second")}}),
                                      "Second"}),
    [](const auto& test) { return std::string(test.param.label); });

// Here the walk ends without a description, even where a good entry follows. With the huge count
// over tag data, the body at 144 is read as entry 1: signature "desc", offset 0, size 9. That
// points at the profile's own size field, which is no known type, so nothing comes of it. A cut at
// 140 leaves the first entry its signature and offset but no size. In the string cases the tag is
// 48 bytes with its text at 28, so length 21 ends at 49, one too far.
INSTANTIATE_TEST_SUITE_P(
    IccDamagedTable, IccDescription,
    ::testing::Values(
        DescriptionCase{"huge_tag_count", patched(minimal_profile(), 128, 0xFFFFFFFF),
                        std::nullopt},
        DescriptionCase{"huge_tag_count_over_tag_data",
                        patched(profile_with({{"cprt", desc_tag("Copyright")}}), 128, 0xFFFFFFFF),
                        std::nullopt},
        DescriptionCase{"table_cut_inside_signature",
                        profile_with({{"desc", desc_tag("X")}}).substr(0, 134), std::nullopt},
        DescriptionCase{"table_cut_after_signature",
                        profile_with({{"desc", desc_tag("X")}}).substr(0, 140), std::nullopt},
        DescriptionCase{
            "offset_and_size_all_ones",
            patched(patched(profile_with({{"desc", desc_tag("X")}}), entry_offset(0), 0xFFFFFFFF),
                    entry_size(0), 0xFFFFFFFF),
            std::nullopt},
        // 0xFFFFFFFF + 8 wraps to 7 in 32 bits.
        DescriptionCase{
            "offset_wraps",
            patched(profile_with({{"desc", desc_tag("X")}}), entry_offset(0), 0xFFFFFFFF)
                .replace(entry_size(0), 4, u32(8)),
            std::nullopt},
        DescriptionCase{"tag_one_byte_past_the_end",
                        [] {
                            // The body of 91 bytes is padded to 92, so the data is 236 bytes long
                            // and the size becomes 236 - 144 + 1 = 93. A size of 92 would still
                            // fit.
                            const std::string data = profile_with({{"desc", desc_tag("X")}});
                            return patched(
                                data, entry_size(0),
                                static_cast<std::uint32_t>(data.size() - single_tag_start + 1));
                        }(),
                        std::nullopt},
        // A tag that breaks the walk hides a good one behind it.
        DescriptionCase{
            "desc_type_shorter_than_twelve",
            profile_with({{"desc", "desc"s + u32(0) + "\0\0"s}, {"desc", desc_tag("Second")}}),
            std::nullopt},
        DescriptionCase{"desc_count_past_tag",
                        profile_with({{"desc", patched(desc_tag("Name"), 8, 200)},
                                      {"desc", desc_tag("Second")}}),
                        std::nullopt},
        // 0xFFFFFFFF + 12 wraps to 11 in 32 bits.
        DescriptionCase{"desc_count_wraps",
                        profile_with({{"desc", patched(desc_tag("Name"), 8, 0xFFFFFFFF)}}),
                        std::nullopt},
        DescriptionCase{"mluc_shorter_than_twelve",
                        profile_with({{"desc", "mluc"s + u32(0)}, {"desc", desc_tag("Second")}}),
                        std::nullopt},
        DescriptionCase{"mluc_cut_before_record_size",
                        profile_with({{"desc", "mluc"s + u32(0) + u32(1) + "\0\0"s}}),
                        std::nullopt},
        DescriptionCase{"mluc_cut_inside_first_record",
                        profile_with({{"desc", mluc_tag({english}).substr(0, 27)},
                                      {"desc", desc_tag("Second")}}),
                        std::nullopt},
        DescriptionCase{"mluc_string_past_tag",
                        profile_with({{"desc", patched(mluc_tag({english}), 20, 21)}}),
                        std::nullopt},
        // 0xFFFFFFFF + 20 wraps to 19 in 32 bits.
        DescriptionCase{
            "mluc_string_offset_wraps",
            profile_with({{"desc", patched(patched(mluc_tag({english}), 24, 0xFFFFFFFF), 20, 20)}}),
            std::nullopt}),
    [](const auto& test) { return std::string(test.param.label); });

// Each unpaired surrogate becomes one replacement character and the unit after it is still read by
// itself, so the letter in "high_surrogate_then_letter" survives. Of two high surrogates only the
// first is lost; the second pairs with the low one. The odd byte at the end is dropped without
// leaving a mark.
INSTANTIATE_TEST_SUITE_P(
    IccUtf16, IccDescription,
    ::testing::Values(
        DescriptionCase{"odd_length_drops_last_byte", mluc_text(utf16be(u"AB") + "\0"s), "AB"},
        DescriptionCase{"surrogate_pair", mluc_text(utf16be(u"x\U0001F600")), "x\xF0\x9F\x98\x80"},
        DescriptionCase{"high_surrogate_then_letter",
                        mluc_text(utf16be(std::u16string{0xD83D, u'A'})), fffd + "A"},
        DescriptionCase{"lone_low_surrogate",
                        mluc_text(utf16be(std::u16string{u'A', 0xDE00, u'B'})), "A" + fffd + "B"},
        DescriptionCase{"high_surrogate_at_end", mluc_text(utf16be(std::u16string{u'A', 0xD83D})),
                        "A" + fffd},
        DescriptionCase{"two_high_surrogates_then_low",
                        mluc_text(utf16be(std::u16string{0xD83D, 0xD83D, 0xDE00})),
                        fffd + "\xF0\x9F\x98\x80"}),
    [](const auto& test) { return std::string(test.param.label); });

} // namespace
} // namespace veltrine::inspector
