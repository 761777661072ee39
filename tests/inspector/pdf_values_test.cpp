#include "pdf/pdf_object.hpp"
#include "pdf/pdf_values.hpp"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace veltrine::inspector {
namespace {

TEST(SinglePrecision, NumbersPassThroughTheObjectModelsFloat) {
    EXPECT_EQ(to_single_precision(0.1), 0.10000000149011612);
    EXPECT_EQ(to_single_precision(16777217.0), 16777216.0);
    EXPECT_EQ(to_single_precision(612.0), 612.0);
    EXPECT_EQ(to_single_precision(1e39), std::numeric_limits<double>::infinity());
    EXPECT_EQ(to_single_precision(-1e39), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(to_single_precision(3.4028234663852886e38), 3.4028234663852886e38);
    EXPECT_TRUE(std::isnan(to_single_precision(std::nan(""))));
}

struct RealCase {
    const char* text;
    double expected;
};

TEST(ParsePdfReal, ReadsPdfRealsWhateverTheLocale) {
    const RealCase cases[] = {
        {"0.1", 0.1},   {"-.5", -0.5},  {"+3", 3.0},    {"3.", 3.0},  {".25", 0.25},
        {"--2", 2.0},   {"1.2.3", 1.2}, {"", 0.0},      {"abc", 0.0}, {"-", 0.0},
        {"612", 612.0}, {"1e5", 1.0},   {"007.5", 7.5},
    };
    for (const auto& sample : cases) {
        EXPECT_EQ(parse_pdf_real(sample.text), sample.expected) << sample.text;
    }
}

TEST(ParsePdfReal, AgreesWithFullDecimalConversion) {
    // The fast path must round exactly like a correctly rounded conversion,
    // including for long fractions that fall back to it.
    const char* samples[] = {"0.1",
                             "0.3",
                             "123.456",
                             "-72.0001",
                             "0.00000001",
                             "9007199254740993",
                             "0.12345678901234567890123",
                             "4503599627370495.5",
                             "1234567890.0987654321",
                             "5."};
    for (const char* text : samples) {
        double expected = 0.0;
        const std::string_view view(text);
        const bool negative = view.front() == '-';
        const auto digits = negative ? view.substr(1) : view;
        std::from_chars(digits.data(), digits.data() + digits.size(), expected,
                        std::chars_format::fixed);
        EXPECT_EQ(parse_pdf_real(text), negative ? -expected : expected) << text;
    }
    EXPECT_EQ(parse_pdf_real(std::string(400, '9') + ".5"),
              std::numeric_limits<double>::infinity());
    EXPECT_EQ(parse_pdf_real("0." + std::string(400, '0') + "1"), 0.0);
}

TEST(NumberValue, IntegersAndRealsOnly) {
    EXPECT_EQ(number_value(QPDFObjectHandle::newInteger(16777217)), 16777216.0);
    EXPECT_EQ(number_value(QPDFObjectHandle::newReal("0.1")), 0.10000000149011612);
    EXPECT_EQ(number_value(QPDFObjectHandle::newName("/A")), std::nullopt);
    EXPECT_EQ(number_value(QPDFObjectHandle::newNull()), std::nullopt);
}

TEST(Name, DecodesBytesAsUtf8WithReplacement) {
    EXPECT_EQ(name(QPDFObjectHandle::parse("/PANTONE#20185#20C")), "PANTONE 185 C");
    EXPECT_EQ(name(QPDFObjectHandle::parse("/Caf#E9")), "Caf\xEF\xBF\xBD");
    EXPECT_EQ(name(QPDFObjectHandle::newString("Cyan")), std::nullopt);
}

// A value written in place, a live reference, a reference to an object the
// file does not hold, a written null, a key never written.
TEST(Entries, WrittenValuesAgainstFollowedOnes) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle dictionary =
        QPDFObjectHandle::parse(&pdf, "<< /Name /X /Gone 99 0 R /Null null >>");
    dictionary.replaceKey("/Live", pdf.makeIndirectObject(QPDFObjectHandle::newInteger(7)));

    EXPECT_EQ(name(entry(dictionary, "/Name").value()), "X");

    const auto live = entry(dictionary, "/Live");
    ASSERT_TRUE(live);
    EXPECT_TRUE(live->isIndirect()) << "entry() leaves references as written";
    EXPECT_EQ(integer_value(dict_value(dictionary, "/Live").value()), 7);

    const auto gone = entry(dictionary, "/Gone");
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->isIndirect());
    EXPECT_TRUE(has_entry(dictionary, "/Gone"));
    EXPECT_EQ(dict_value(dictionary, "/Gone"), std::nullopt);

    for (const char* key : {"/Null", "/Missing"}) {
        EXPECT_EQ(entry(dictionary, key), std::nullopt) << key;
        EXPECT_FALSE(has_entry(dictionary, key)) << key;
    }
    EXPECT_EQ(entry(QPDFObjectHandle::newArray(), "/Name"), std::nullopt);
}

TEST(PdfObjectHandle, SharesTheObjectItWasMadeFrom) {
    EXPECT_FALSE(PdfObject().handle().isInitialized());

    QPDFObjectHandle dictionary = QPDFObjectHandle::newDictionary();
    const PdfObject held = dictionary;
    PdfObject copy = held;
    copy.handle().replaceKey("/Key", QPDFObjectHandle::newInteger(1));
    EXPECT_TRUE(has_entry(dictionary, "/Key")) << "a change through a copy reaches the document";
    EXPECT_TRUE(has_entry(held, "/Key"));
}

} // namespace
} // namespace veltrine::inspector
