// ICC profiles met as page defaults and ICC-based spaces, and output intents.
#include "pdf_builder.hpp"

#include <veltrine/inspector/inspect_pdf_file.hpp>

#include <gtest/gtest.h>

#include <cstdint>

namespace veltrine::inspector {
namespace {

using testing::PdfBuilder;
using testing::TempDir;

// Writes big-endian in place, highest byte first, so the string must already reach at + 4.
void put_u32(std::string& data, std::size_t at, std::uint32_t value) {
    for (int byte = 0; byte < 4; ++byte) {
        data[at + static_cast<std::size_t>(byte)] =
            static_cast<char>((value >> (24 - 8 * byte)) & 0xFFU);
    }
}

// A small output profile with a "desc" tag holding `description`.
std::string icc_bytes(const std::string& description) {
    // 144 bytes hold the 128-byte header, the tag count and one twelve-byte entry. The tag data
    // follows directly, which is why the entry's offset is 144 as well.
    std::string data(144, '\0');
    data.replace(8, 2, "\x02\x10");
    data.replace(12, 4, "prtr");
    data.replace(16, 4, "CMYK");
    data.replace(36, 4, "acsp");
    put_u32(data, 128, 1);
    data.replace(132, 4, "desc");
    put_u32(data, 136, 144);
    // The second run of four zeros is the place of the count, filled in on the next line.
    std::string tag = "desc" + std::string(4, '\0') + std::string(4, '\0') + description + '\0';
    // The count includes the closing NUL: "Coated FOGRA39" has 14 characters and gives 15.
    put_u32(tag, 8, static_cast<std::uint32_t>(description.size() + 1));
    put_u32(data, 140, static_cast<std::uint32_t>(tag.size()));
    data += tag;
    // Has to come last, since the total length includes the tag just appended.
    put_u32(data, 0, static_cast<std::uint32_t>(data.size()));
    return data;
}

std::string stream_object(const std::string& data) {
    // The length is measured from the data, so binary bytes in the profile can't disagree with it.
    return "<< /N 4 /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

class IccUses : public ::testing::Test {
protected:
    DocumentInspection inspect(const std::string& bytes) {
        auto report = inspect_pdf_file(dir_.write("icc.pdf", bytes));
        // The error text is evaluated only when the check fails. The test then goes on with an
        // empty inspection, so callers assert the size of a list before they index into it.
        EXPECT_TRUE(report.has_value()) << report.error();
        return report.value_or(DocumentInspection{});
    }
    TempDir dir_;
};

TEST_F(IccUses, PageDefaultsAndIccBasedSpaces) {
    PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 /MediaBox [0 0 1 1] >>");
    const std::string defaults =
        "/Resources << /ColorSpace << /DefaultCMYK [/ICCBased 7 0 R] >> >>";
    pdf.add("<< /Type /Page /Parent 2 0 R " + defaults + " >>");
    pdf.add("<< /Type /Page /Parent 2 0 R >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /Contents 9 0 R /Resources << /ColorSpace << "
            "/DefaultCMYK [/ICCBased 7 0 R] /CS0 [/ICCBased 7 0 R] >> >> >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /Contents 10 0 R /Resources << /ColorSpace << /CS0 "
            "[/ICCBased 8 0 R] /CS1 [/ICCBased 11 0 R] >> >> >>");
    pdf.add(stream_object(icc_bytes("Coated FOGRA39")));
    // 131 bytes is one short of the smallest readable profile, and the data has no signature
    // either. Page 4 uses this object as CS0.
    pdf.add(stream_object(std::string(131, 'x')));
    pdf.add_stream("", "/CS0 cs");
    pdf.add_stream("", "/CS0 cs /CS1 CS");
    // Same bytes as object 7 but an object of its own, numbered 11, so sharing an entry must rest
    // on content and not on the object number.
    pdf.add(stream_object(icc_bytes("Coated FOGRA39")));
    const auto report = inspect(pdf.build(1));

    ASSERT_EQ(report.icc_based_profiles.size(), 2U);
    const IccBasedProfile& defaults_use = report.icc_based_profiles[0];
    EXPECT_EQ(defaults_use.role, "DefaultCMYK");
    // Page 1 has no content at all, yet its default counts as a use.
    EXPECT_EQ(defaults_use.pages, (PageList{1, 3}));
    EXPECT_EQ(defaults_use.profile.description, "Coated FOGRA39");
    EXPECT_EQ(defaults_use.profile.color_space, "CMYK");
    EXPECT_EQ(defaults_use.profile.device_class, "prtr");
    EXPECT_EQ(defaults_use.profile.version, "2.1.0");
    EXPECT_EQ(defaults_use.profile.fingerprint.size(), 64U);
    // The profile is the same as in the first entry, but the role differs, and each role gets its
    // own entry.
    const IccBasedProfile& content_use = report.icc_based_profiles[1];
    EXPECT_EQ(content_use.role, "ICCBased");
    EXPECT_EQ(content_use.pages, (PageList{3, 4})) << "byte-identical profiles share an entry";
    EXPECT_EQ(content_use.profile.fingerprint, defaults_use.profile.fingerprint);

    EXPECT_FALSE(report.inspection_complete);
    EXPECT_EQ(report.limitations.front(),
              "Page 4 has a ICCBased ICC profile that could not be read.");
    // Just the first text is compared, so this count is what notices a limitation added or lost
    // elsewhere.
    EXPECT_EQ(report.limitations.size(), 7U);
}

TEST_F(IccUses, OutputIntents) {
    PdfBuilder pdf;
    // The string between the references is no dictionary and yields no record, which leaves four
    // intents from five elements.
    pdf.add("<< /Type /Catalog /Pages 2 0 R /OutputIntents [4 0 R 5 0 R (junk) 6 0 R 7 0 R] >>");
    pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
    pdf.add(stream_object(icc_bytes("  ")));
    pdf.add("<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier 8 0 R "
            "/OutputCondition (FOGRA39) /RegistryName (http://www.color.org) "
            "/DestOutputProfile 3 0 R >>");
    // The hex string is UTF-16 with a byte order mark, FEFF, followed by 0041, so it reads as "A".
    pdf.add("<< /S /GTS_PDFX /DestOutputProfileRef << /URLs [] >> /Info <FEFF0041> >>");
    // The subtype is written as a string instead of a name and is therefore not taken. Object 99
    // does not exist.
    pdf.add("<< /S (GTS_PDFA1) /DestOutputProfile 99 0 R >>");
    pdf.add("<< /S /GTS_PDFA1 /DestOutputProfile 9 0 R >>");
    pdf.add("(FOGRA39L)");
    pdf.add(stream_object(icc_bytes("ISO Coated v2")));
    const auto report = inspect(pdf.build(1));

    ASSERT_EQ(report.output_intents.size(), 4U);
    const OutputIntent& first = report.output_intents[0];
    EXPECT_EQ(first.subtype, "GTS_PDFX");
    EXPECT_EQ(first.identifier, std::nullopt) << "an indirect identifier is not followed";
    EXPECT_EQ(first.condition, "FOGRA39");
    EXPECT_EQ(first.registry, "http://www.color.org");
    EXPECT_TRUE(first.embedded_profile);
    EXPECT_FALSE(first.external_profile);
    ASSERT_TRUE(first.profile);
    EXPECT_EQ(first.profile->description, std::nullopt) << "a blank description";
    // With no identifier read, the summary takes the condition. Following the reference would have
    // given "FOGRA39L" instead.
    EXPECT_EQ(report.output_intent, "FOGRA39");

    const OutputIntent& second = report.output_intents[1];
    EXPECT_FALSE(second.embedded_profile);
    EXPECT_TRUE(second.external_profile);
    EXPECT_FALSE(second.profile);
    EXPECT_EQ(second.info, "A");

    EXPECT_EQ(report.output_intents[2].subtype, std::nullopt);
    EXPECT_TRUE(report.output_intents[2].embedded_profile) << "the entry exists, broken or not";
    EXPECT_FALSE(report.output_intents[2].profile);
    ASSERT_TRUE(report.output_intents[3].profile);
    EXPECT_EQ(report.output_intents[3].profile->description, "ISO Coated v2");
    EXPECT_TRUE(report.inspection_complete) << "intents report no limitation";
}

// This intent has neither an identifier nor a condition, so the profile's description is what
// remains for the summary. It is also written directly in the array, not as a reference.
TEST_F(IccUses, SummaryFallsBackToTheProfileDescription) {
    PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R /OutputIntents [<< /S /GTS_PDFX /DestOutputProfile "
            "3 0 R >>] >>");
    pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
    pdf.add(stream_object(icc_bytes("ISO Coated v2")));
    EXPECT_EQ(inspect(pdf.build(1)).output_intent, "ISO Coated v2");
}

} // namespace
} // namespace veltrine::inspector
