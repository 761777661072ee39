// Info fields, dates, language and XMP presence.
#include "metadata/pdf_date.hpp"
#include "metadata/pdf_text.hpp"
#include "pdf_builder.hpp"

#include <veltrine/inspector/inspect_pdf_file.hpp>

#include <gtest/gtest.h>
#include <qpdf/QPDFObjectHandle.hh>

namespace veltrine::inspector {
namespace {

using testing::PdfBuilder;
using testing::TempDir;

TEST(FormatPdfDate, DisplayForms) {
    const std::pair<const char*, const char*> cases[] = {
        {"D:20240315093005+01'00'", "2024-03-15 09:30:05 +01:00"},
        {"D:20240315093005Z", "2024-03-15 09:30:05 UTC"},
        {"D:202403150930Z", "2024-03-15 09:30"},
        {"2024-03-15", "2024-03-15"},
        {"D:20240315", "2024-03-15"},
        {"D:2024031509", "2024-03-15"},
        {"D:202403150930", "2024-03-15 09:30"},
        {"D:20240315093005-08'30", "2024-03-15 09:30:05 -08:30"},
        {"D:20240315093005+01", "2024-03-15 09:30:05 +01"},
        {"D:20240315093005+1", "2024-03-15 09:30:05"},
        {"D:20240315093005+01'", "2024-03-15 09:30:05 +01"},
        {"D:2024031509xx05Z", "2024-03-15 UTC"},
        {"D:20240315093005", "2024-03-15 09:30:05"},
        {"D:2024031", "D:2024031"},
        {"D:2024a315093005Z", "D:2024a315093005Z"},
        {"", ""},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(format_pdf_date(input), expected) << input;
    }
}

TEST(PdfText, TextRule) {
    using namespace std::string_literals;
    const std::pair<QPDFObjectHandle, std::optional<std::string>> cases[] = {
        {QPDFObjectHandle::newString("\xFE\xFF\x00T\x00i\x00t\x00l\x00\xE9"s), "Titl\xC3\xA9"},
        {QPDFObjectHandle::newString("\xFF\xFEO\x00K\x00!"s), "OK"},
        {QPDFObjectHandle::newString("\xFE\xFF\xD8\x3D\xDE\x00"s), "\xF0\x9F\x98\x80"},
        {QPDFObjectHandle::newString("\xFE\xFF\xD8\x3D\x00x"s), "\xEF\xBF\xBDx"},
        {QPDFObjectHandle::newString("it\x92s"s), "it\xE2\x84\xA2s"},
        {QPDFObjectHandle::newString("   "s), std::nullopt},
        {QPDFObjectHandle::newString("\xC2\xA0 Job \n"s), "Job"},
        {QPDFObjectHandle::newName("/True"), "True"},
        {QPDFObjectHandle::newBool(false), "false"},
        {QPDFObjectHandle::newInteger(3), std::nullopt},
        {QPDFObjectHandle::newNull(), std::nullopt},
    };
    for (auto [object, expected] : cases) {
        EXPECT_EQ(text(object), expected) << object.unparse();
    }
}

// Text strings without a byte-order mark: valid UTF-8 stays UTF-8, anything
// else is PDFDocEncoding, whose undefined codes alone become U+FFFD.
TEST(PdfText, EncodingOfTextStrings) {
    using namespace std::string_literals;
    const std::pair<std::string, std::string> cases[] = {
        {"Microsoft\xAE Word"s, "Microsoft\xC2\xAE Word"},
        {"gl\xE4nzend"s, "gl\xC3\xA4nzend"},
        {"\xA9 2024 iText\xAE"s, "\xC2\xA9 2024 iText\xC2\xAE"},
        {"Gl\xC3\xA4nzend"s, "Gl\xC3\xA4nzend"},
        {"\xEF\xBB\xBF"
         "Caf\xC3\xA9"s,
         "Caf\xC3\xA9"},
        {"\xEF\xBB\xBF\xFF"s, "\xEF\xBF\xBD"},
        {"\x80\x81\x82\x83\x84\x85\x86\x87"s,
         "\xE2\x80\xA2\xE2\x80\xA0\xE2\x80\xA1\xE2\x80\xA6\xE2\x80\x94\xE2\x80\x93\xC6\x92"
         "\xE2\x81\x84"},
        {"\x8D\x8E\x8F\x90\x92\x93\x94"s,
         "\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\x98\xE2\x80\x99\xE2\x84\xA2\xEF\xAC\x81\xEF\xAC\x82"},
        {"\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E"s,
         "\xC5\x81\xC5\x92\xC5\xA0\xC5\xB8\xC5\xBD\xC4\xB1\xC5\x82\xC5\x93\xC5\xA1\xC5\xBE"},
        {"\xA0 5"s, "\xE2\x82\xAC 5"},
        {"\x18\x1F\xFF"s, "\xCB\x98\xCB\x9C\xC3\xBF"},
        {"a\x9F"
         "b\xAD"
         "c\x7F\x01\xE9"s,
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"
         "c\xEF\xBF\xBD\xEF\xBF\xBD\xC3\xA9"},
        {"tab\there\x01"s, "tab\there\x01"},
    };
    for (const auto& [bytes, expected] : cases) {
        EXPECT_EQ(decode_text_bytes(bytes), expected) << bytes;
    }
}

class DocumentMetadataTest : public ::testing::Test {
protected:
    DocumentInspection inspect(const std::string& info, const std::string& catalog_entries = "",
                               const std::vector<std::string>& objects = {}) {
        PdfBuilder pdf;
        pdf.add("<< /Type /Catalog /Pages 2 0 R " + catalog_entries + " >>");
        pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
        pdf.add(info);
        for (const auto& body : objects) {
            pdf.add(body);
        }
        pdf.trailer_entries("/Info 3 0 R");
        auto report = inspect_pdf_file(dir_.write("meta.pdf", pdf.build(1)));
        EXPECT_TRUE(report.has_value()) << report.error();
        return report.value_or(DocumentInspection{});
    }
    TempDir dir_;
};

TEST_F(DocumentMetadataTest, InfoFieldsDatesAndLanguage) {
    const auto report =
        inspect("<< /Title <FEFF004A006F0062> /Author (  ) /Subject (it\x92s) /Keywords 4 0 R "
                "/Creator (Writer) /Producer (Maker) /CreationDate (D:20240315093005+01'00') "
                "/ModDate (yesterday) /trapped /False /GTS_PDFXVersion (PDF/X-1a:2001) >>",
                "/Lang (en-GB)", {"(indirect)"});
    const DocumentMetadata& m = report.metadata;
    EXPECT_EQ(m.title, "Job");
    EXPECT_EQ(m.author, std::nullopt);
    EXPECT_EQ(m.subject, "it\xE2\x84\xA2s");
    EXPECT_EQ(m.keywords, std::nullopt) << "references are not followed";
    EXPECT_EQ(m.creator, "Writer");
    EXPECT_EQ(m.producer, "Maker");
    EXPECT_EQ(m.created, "2024-03-15 09:30:05 +01:00");
    EXPECT_EQ(m.modified, "yesterday");
    EXPECT_EQ(m.trapped, "False");
    EXPECT_EQ(m.language, "en-GB");
    EXPECT_FALSE(m.xmp_present);
    EXPECT_TRUE(m.xmp_fields.empty());
    EXPECT_EQ(report.pdf_x_claim, "PDF/X-1a:2001");
}

TEST_F(DocumentMetadataTest, TrappedPrefersTheProperKey) {
    const auto report = inspect("<< /Trapped /True /trapped /False >>");
    EXPECT_EQ(report.metadata.trapped, "True");
}

TEST_F(DocumentMetadataTest, XmpPresenceAndThePdfXClaim) {
    const std::string xmp =
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
        "rdf:about='' xmlns:p='http://www.npes.org/pdfx/ns/id/' p:GTS_PDFXVersion='PDF/X-4'/>"
        "</rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
    auto report = inspect("<< /GTS_PDFXVersion (PDF/X-1a:2001) >>", "/Metadata 4 0 R",
                          {"<< /Type /Metadata /Subtype /XML /Length " +
                           std::to_string(xmp.size()) + " >>\nstream\n" + xmp + "\nendstream"});
    EXPECT_TRUE(report.metadata.xmp_present);
    EXPECT_EQ(report.pdf_x_claim, "PDF/X-4") << "XMP comes before Info";

    report = inspect("<< >>", "/Metadata 4 0 R", {"<< /Type /Metadata >>"});
    EXPECT_TRUE(report.metadata.xmp_present) << "a dictionary still counts as present";
    EXPECT_TRUE(report.metadata.xmp_fields.empty());
    EXPECT_EQ(report.pdf_x_claim, std::nullopt);

    report = inspect("<< >>", "/Metadata 99 0 R");
    EXPECT_FALSE(report.metadata.xmp_present) << "a broken reference";
}

TEST_F(DocumentMetadataTest, OversizedXmpIsPresentButNotRead) {
    std::string xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/' xmlns:dc='http://purl.org/dc/"
                      "elements/1.1/'><dc:title>T</dc:title>";
    xmp += std::string(8'388'608 - xmp.size() + 1, ' ') + "</x:xmpmeta>";
    const std::string compressed = testing::flate(xmp);
    const auto report =
        inspect("<< >>", "/Metadata 4 0 R",
                {"<< /Filter /FlateDecode /Length " + std::to_string(compressed.size()) +
                 " >>\nstream\n" + compressed + "\nendstream"});
    EXPECT_TRUE(report.metadata.xmp_present);
    EXPECT_TRUE(report.metadata.xmp_fields.empty());
}

} // namespace
} // namespace veltrine::inspector
