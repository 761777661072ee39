// Renaming a spot ink into a new PDF: the checks before anything is written,
// the colour spaces the rename reaches, and how the copy is published.
#include "pdf_builder.hpp"
#include "rename/rename_in_object.hpp"

#include <veltrine/inspector/rename_spot.hpp>
#include <veltrine/support/new_file.hpp>

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrine::inspector {
namespace {

namespace fs = std::filesystem;
using testing::PdfBuilder;
using testing::read_file;
using testing::TempDir;

const std::string tint = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 1 0] /N 1 >>";
const std::string gold = "[/Separation /Gold /DeviceCMYK " + tint + "]";

const std::string invalid_name = "Enter a valid spot ink name.";
const std::string same_file =
    "Choose a different file name. The original PDF is never overwritten.";
const std::string existing_file = "Choose a new file name. Existing files are not overwritten.";

// A one-page document whose content selects the colour space `space` as /CS0.
// `extra` objects follow as 5 0 obj, 6 0 obj, ...; `catalog_entries` go into
// the catalog.
std::string spot_pdf(const std::string& space, const std::vector<std::string>& extra = {},
                     const std::string& catalog_entries = "") {
    PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R " + catalog_entries + " >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /Contents 4 0 R /MediaBox [0 0 10 10] "
            "/Resources << /ColorSpace << /CS0 " +
            space + " >> >> >>");
    pdf.add_stream("", "/CS0 cs 1 sc 0 0 5 5 re f");
    for (const auto& object : extra) {
        pdf.add(object);
    }
    return pdf.build(1);
}

std::set<std::string> file_names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::vector<std::string> ink_names(const DocumentInspection& report) {
    std::vector<std::string> names;
    for (const auto& ink : report.spot_inks) {
        names.push_back(ink.name);
    }
    return names;
}

class RenameSpot : public ::testing::Test {
protected:
    fs::path write_source(const std::string& bytes) {
        source_ = dir_.write("in.pdf", bytes);
        return source_;
    }
    [[nodiscard]] std::string in_dir(const std::string& name) const {
        return (dir_.path() / name).string();
    }
    // Expects the folder to hold the source and nothing else.
    void expect_only_source() const {
        EXPECT_EQ(file_names(dir_.path()), std::set<std::string>{"in.pdf"});
    }

    TempDir dir_;
    fs::path source_;
};

struct RefusalCase {
    const char* label;
    std::string destination; // inside the test folder unless it starts with '/'
    std::string old_name;
    std::string new_name;
    std::string error;
};

TEST_F(RenameSpot, RefusesBeforeWritingAnything) {
    write_source(spot_pdf(gold));
    fs::create_directory(dir_.path() / "sub");
    fs::create_symlink(source_, dir_.path() / "sub" / "link.pdf");
    const std::string silver = "Silver";
    const RefusalCase cases[] = {
        {"same file through dot-dot", "sub/../in.pdf", "Gold", silver, same_file},
        {"same file through a symlink", "sub/link.pdf", "Gold", silver, same_file},
        {"same file comes before the name check", "in.pdf", "Gold", "", same_file},
        {"not a PDF name", "out.pdf.txt", "Gold", silver, "Save the result as a PDF file."},
        {"no extension", "out", "Gold", silver, "Save the result as a PDF file."},
        {"All", "out.pdf", "Gold", "All", invalid_name},
        {"None", "out.pdf", "Gold", "None", invalid_name},
        {"empty", "out.pdf", "Gold", "", invalid_name},
        {"only spaces", "out.pdf", "Gold", "   ", invalid_name},
        {"only a no-break space", "out.pdf", "Gold", "\xC2\xA0", invalid_name},
        {"tab", "out.pdf", "Gold", "a\tb", invalid_name},
        {"delete", "out.pdf", "Gold", "a\x7F", invalid_name},
        {"C1 control U+0085", "out.pdf", "Gold", "a\xC2\x85", invalid_name},
        {"invalid UTF-8", "out.pdf", "Gold", "Gold\xFF", invalid_name},
        {"unchanged", "out.pdf", "Gold", "Gold", invalid_name},
        {"129 bytes", "out.pdf", "Gold", std::string(129, 'x'), invalid_name},
        {"empty old name", "out.pdf", "", silver, invalid_name},
        {"absent ink", "out.pdf", "Copper", silver,
         "The spot color definition was not found in this PDF."},
        {"name only as a key", "out.pdf", "CS0", silver,
         "The spot color definition was not found in this PDF."},
        {"missing destination folder", "missing/out.pdf", "Gold", silver,
         "No such file or directory (os error 2)"},
    };
    for (const auto& sample : cases) {
        const std::string destination = in_dir(sample.destination);
        const auto result =
            rename_spot_in_file(source_.string(), destination, sample.old_name, sample.new_name);
        ASSERT_FALSE(result.has_value()) << sample.label;
        EXPECT_EQ(result.error(), sample.error) << sample.label;
        EXPECT_EQ(file_names(dir_.path()), (std::set<std::string>{"in.pdf", "sub"}))
            << sample.label;
    }
}

// Paths are the system's bytes: names that are not UTF-8 are read and
// written as they are, and the copy gets the permissions of any new file.
TEST_F(RenameSpot, NamesThatAreNotUtf8AndTheCopysPermissions) {
    const fs::path source = dir_.write("caf\xE9.pdf", spot_pdf(gold));
    const mode_t previous_mask = ::umask(027);
    const auto result =
        rename_spot_in_file(source.string(), in_dir("r\xE9sum\xE9.pdf"), "Gold", "Silver");
    ::umask(previous_mask);
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->path, in_dir("r\xE9sum\xE9.pdf"));
    EXPECT_EQ(ink_names(result->report), std::vector<std::string>{"Silver"});
    struct stat status {};
    ASSERT_EQ(::stat(result->path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640U);
}

TEST_F(RenameSpot, DestinationNeedsAFolder) {
    write_source(spot_pdf(gold));
    const std::string bare_name = "veltrine-rename-test-" + std::to_string(::getpid()) + ".pdf";
    const auto result = rename_spot_in_file(source_.string(), bare_name, "Gold", "Silver");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Choose a destination folder.");
    EXPECT_FALSE(fs::exists(bare_name));
}

TEST_F(RenameSpot, ExistingDestinationIsLeftUntouched) {
    write_source(spot_pdf(gold));
    const auto existing = dir_.write("out.pdf", "keep me");
    // The name check comes first, then the existing file.
    auto result = rename_spot_in_file(source_.string(), existing.string(), "Gold", "None");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), invalid_name);
    result = rename_spot_in_file(source_.string(), existing.string(), "Gold", "Silver");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), existing_file);
    EXPECT_EQ(read_file(existing), "keep me");
    // A dangling symbolic link is an existing name too.
    fs::create_symlink(dir_.path() / "nowhere.pdf", dir_.path() / "link.pdf");
    result = rename_spot_in_file(source_.string(), in_dir("link.pdf"), "Gold", "Silver");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), existing_file);
    EXPECT_FALSE(fs::exists(dir_.path() / "nowhere.pdf"));
}

TEST_F(RenameSpot, UnreadableSourceGivesTheLoadError) {
    write_source("not a pdf at all");
    const auto result = rename_spot_in_file(source_.string(), in_dir("out.pdf"), "Gold", "Silver");
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("could not be read as a PDF"), std::string::npos)
        << result.error();
    expect_only_source();
}

TEST_F(RenameSpot, SignedDocumentsAreRefused) {
    const std::string cases[] = {
        // An unsigned signature field.
        "<< /FT /Sig /T (Signature1) >>",
        // A field holding its signature directly.
        "<< /T (Signature1) /V << /Type /Sig /Filter /Adobe.PPKLite >> >>",
    };
    for (const auto& field : cases) {
        write_source(spot_pdf(gold, {field}, "/AcroForm << /Fields [5 0 R] >>"));
        // The signature is refused before the ink is looked for.
        for (const char* ink : {"Gold", "Copper"}) {
            const auto result =
                rename_spot_in_file(source_.string(), in_dir("out.pdf"), ink, "Silver");
            ASSERT_FALSE(result) << field;
            EXPECT_EQ(result.error(), "Signed PDFs cannot be renamed safely.") << field;
            expect_only_source();
        }
    }
}

struct AcceptedCase {
    const char* label;
    std::string space;
    std::string destination;
    std::string new_name;
};

TEST_F(RenameSpot, SavesTheRenamedCopy) {
    const std::string e_acute_64 = [] {
        std::string text;
        for (int count = 0; count < 64; ++count) {
            text += "\xC3\xA9";
        }
        return text;
    }();
    const AcceptedCase cases[] = {
        {"separation", gold, "out.pdf", "Silver"},
        {"upper-case extension", gold, "out.PDF", "Silver"},
        {"leading space kept", gold, "out.pdf", " Silver"},
        {"128 bytes", gold, "out.pdf", e_acute_64},
        {"name with a slash and a hash", gold, "out.pdf", "Gold/Silver #1"},
        {"DeviceN colorant list only", "[/DeviceN [/Cyan /Gold] /DeviceCMYK " + tint + "]",
         "out.pdf", "Silver"},
    };
    for (const auto& sample : cases) {
        TempDir dir;
        const auto source = dir.write("in.pdf", spot_pdf(sample.space));
        const std::string before = read_file(source);
        const std::string destination = (dir.path() / sample.destination).string();
        const auto result =
            rename_spot_in_file(source.string(), destination, "Gold", sample.new_name);
        ASSERT_TRUE(result.has_value()) << sample.label << ": " << result.error();
        EXPECT_EQ(result->path, destination) << sample.label;
        EXPECT_EQ(ink_names(result->report), std::vector<std::string>{sample.new_name})
            << sample.label;
        EXPECT_EQ(read_file(source), before) << sample.label;
        EXPECT_EQ(file_names(dir.path()),
                  (std::set<std::string>{"in.pdf", fs::path(destination).filename().string()}))
            << sample.label;
    }
}

struct FailedCheckCase {
    const char* label;
    std::string source;
    std::string new_name;
    std::string error;
};

TEST_F(RenameSpot, CopyFailingItsCheckIsRemoved) {
    const FailedCheckCase cases[] = {
        // A process colorant is no spot ink, so the copy lacks the new name.
        {"renamed to a process colorant", spot_pdf(gold), "Cyan",
         "The saved PDF did not contain the renamed ink."},
        {"copy cannot be inspected",
         testing::single_page_pdf("/Resources << /ColorSpace << /CS0 " + gold + " >> >>",
                                  "/CS0 cs"),
         "Silver", "Page is missing MediaBox"},
    };
    for (const auto& sample : cases) {
        write_source(sample.source);
        const auto result =
            rename_spot_in_file(source_.string(), in_dir("out.pdf"), "Gold", sample.new_name);
        ASSERT_FALSE(result) << sample.label;
        EXPECT_EQ(result.error(), sample.error) << sample.label;
        expect_only_source();
    }
}

// The DeviceN attributes' Colorants entry for the ink, after the rename.
struct ColorantsEntry {
    std::vector<std::string> keys;
    std::string separation_name;
};

ColorantsEntry colorants_of_copy(const std::string& path) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    QPDFObjectHandle page = pdf.getAllPages().at(0);
    auto colorants = page.getKey("/Resources")
                         .getKey("/ColorSpace")
                         .getKey("/CS0")
                         .getArrayItem(4)
                         .getKey("/Colorants");
    ColorantsEntry entry;
    for (const auto& key : colorants.getKeys()) {
        entry.keys.push_back(key);
    }
    if (colorants.hasKey("/Silver")) {
        entry.separation_name = colorants.getKey("/Silver").getArrayItem(1).getName();
    }
    return entry;
}

TEST_F(RenameSpot, ColorantsEntryFollowsTheRename) {
    const std::string device_n = "[/DeviceN [/Gold] /DeviceCMYK " + tint + " ";
    const struct {
        const char* label;
        std::string space;
        std::vector<std::string> extra;
    } cases[] = {
        {"direct", device_n + "<< /Colorants << /Gold " + gold + " >> >>]", {}},
        {"colorants by reference",
         device_n + "<< /Colorants 5 0 R >>]",
         {"<< /Gold " + gold + " >>"}},
        {"attributes by reference",
         device_n + "5 0 R]",
         {"<< /Subtype /DeviceN /Colorants << /Gold " + gold + " >> >>"}},
        {"separation by reference", device_n + "<< /Colorants << /Gold 5 0 R >> >>]", {gold}},
    };
    for (const auto& sample : cases) {
        write_source(spot_pdf(sample.space, sample.extra));
        const std::string destination = in_dir(std::string(sample.label) + ".pdf");
        const auto result = rename_spot_in_file(source_.string(), destination, "Gold", "Silver");
        ASSERT_TRUE(result.has_value()) << sample.label << ": " << result.error();
        EXPECT_EQ(ink_names(result->report), std::vector<std::string>{"Silver"});
        const auto entry = colorants_of_copy(destination);
        EXPECT_EQ(entry.keys, std::vector<std::string>{"/Silver"}) << sample.label;
        EXPECT_EQ(entry.separation_name, "/Silver") << sample.label;
    }
}

TEST(RenameMoveWithoutReplacing, PublishesOnlyUnderAFreeName) {
    TempDir dir;
    const auto temporary = dir.write(".tmpAAAAAA", "new copy");
    const auto destination = dir.path() / "out.pdf";
    ASSERT_TRUE(move_without_replacing(temporary.string(), destination.string()));
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(read_file(destination), "new copy");
}

TEST(RenameMoveWithoutReplacing, NeverReplacesAFileThatAppearedMeanwhile) {
    TempDir dir;
    const auto temporary = dir.write(".tmpBBBBBB", "new copy");
    // Created after the early existence check would have passed.
    const auto destination = dir.write("out.pdf", "someone else's file");
    const auto moved = move_without_replacing(temporary.string(), destination.string());
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error(), "File exists (os error 17)");
    EXPECT_EQ(read_file(destination), "someone else's file");
    EXPECT_EQ(read_file(temporary), "new copy");
    EXPECT_EQ(::unlink(temporary.c_str()), 0);
}

struct ObjectCase {
    const char* label;
    std::string before;
    std::size_t renamed;
    std::string after;
    std::string old_name = "Gold";
};

TEST(RenameInObject, RenamesColorantsOfSeparationAndDeviceN) {
    const std::string sep = "[/Separation /Gold /DeviceGray 0]";
    const ObjectCase cases[] = {
        {"separation", sep, 1, "[/Separation /Silver /DeviceGray 0]"},
        {"separation of two elements", "[/Separation /Gold]", 1, "[/Separation /Silver]"},
        {"separation too short", "[/Separation]", 0, "[/Separation]"},
        {"other colorant", "[/Separation /Golden /DeviceGray 0]", 0,
         "[/Separation /Golden /DeviceGray 0]"},
        {"colorant as a string", "[/Separation (Gold) /DeviceGray 0]", 0,
         "[/Separation (Gold) /DeviceGray 0]"},
        {"escaped name bytes", "[/Separation /PANTONE#20185#20C /DeviceGray 0]", 1,
         "[/Separation /Silver /DeviceGray 0]", "PANTONE 185 C"},
        {"devicen list", "[/DeviceN [/Gold /Cyan /Gold] /DeviceCMYK 0]", 2,
         "[/DeviceN [/Silver /Cyan /Silver] /DeviceCMYK 0]"},
        {"devicen list not an array", "[/DeviceN /Gold /DeviceCMYK 0]", 0,
         "[/DeviceN /Gold /DeviceCMYK 0]"},
        {"family not first", "[/DeviceGray /Separation /Gold]", 0,
         "[/DeviceGray /Separation /Gold]"},
        {"nested in dictionaries and arrays",
         "<< /CS0 " + sep + " /CS1 [/Indexed " + sep + " 0 <00>] /CS2 [/Pattern " + sep + "] >>", 3,
         "<< /CS0 [/Separation /Silver /DeviceGray 0] /CS1 [/Indexed [/Separation /Silver "
         "/DeviceGray 0] 0 <00>] /CS2 [/Pattern [/Separation /Silver /DeviceGray 0]] >>"},
        {"keys stay", "<< /Gold 1 >>", 0, "<< /Gold 1 >>"},
        {"colorants mended and renamed",
         "[/DeviceN [/Gold] /DeviceCMYK 0 << /Colorants << /Gold " + sep + " >> >>]", 2,
         "[/DeviceN [/Silver] /DeviceCMYK 0 << /Colorants << /Silver [/Separation /Silver "
         "/DeviceGray 0] >> >>]"},
        {"colorants already holding the new name",
         "[/DeviceN [/Gold] /DeviceCMYK 0 << /Colorants << /Gold 1 /Silver 2 >> >>]", 1,
         "[/DeviceN [/Silver] /DeviceCMYK 0 << /Colorants << /Gold 1 /Silver 2 >> >>]"},
        {"colorants outside devicen attributes", "<< /Colorants << /Gold " + sep + " >> >>", 1,
         "<< /Colorants << /Gold [/Separation /Silver /DeviceGray 0] >> >>"},
        {"colorants of a four-element devicen",
         "[/DeviceN [/Cyan] /DeviceCMYK << /Colorants << /Gold 1 >> >>]", 0,
         "[/DeviceN [/Cyan] /DeviceCMYK << /Colorants << /Gold 1 >> >>]"},
    };
    for (const auto& sample : cases) {
        auto object = QPDFObjectHandle::parse(sample.before);
        EXPECT_EQ(rename_in_object(object, sample.old_name, "Silver"), sample.renamed)
            << sample.label;
        EXPECT_EQ(object.unparse(), QPDFObjectHandle::parse(sample.after).unparse())
            << sample.label;
    }
}

TEST(RenameInObject, NewNamesAreWrittenWithTheirExactBytes) {
    for (const std::string new_name : {" Gold/2 (x) \xC3\xA9", "A#20B", "#", "Gold#", "%<>[]{}"}) {
        auto object = QPDFObjectHandle::parse(
            "[/DeviceN [/Gold] /DeviceCMYK 0 << /Colorants << /Gold 1 >> >>]");
        EXPECT_EQ(rename_in_object(object, "Gold", new_name), 1U) << new_name;
        // As the saved file will read back.
        auto written = QPDFObjectHandle::parse(object.unparse());
        EXPECT_EQ(written.getArrayItem(1).getArrayItem(0).getName(), "/" + new_name);
        const auto keys = written.getArrayItem(4).getKey("/Colorants").getKeys();
        EXPECT_EQ(keys, std::set<std::string>{"/" + new_name});
    }
}

TEST(RenameInObject, FollowsNoReferenceAndLeavesStreamDataAlone) {
    QPDF pdf;
    pdf.emptyPDF();
    auto separation =
        pdf.makeIndirectObject(QPDFObjectHandle::parse("[/Separation /Gold /DeviceGray 0]"));
    auto resources = QPDFObjectHandle::parse("<< /ColorSpace << >> >>");
    resources.getKey("/ColorSpace").replaceKey("/CS0", separation);
    EXPECT_EQ(rename_in_object(resources, "Gold", "Silver"), 0U);
    EXPECT_EQ(separation.getArrayItem(1).getName(), "/Gold");
    // The indirect object counts on its own visit.
    EXPECT_EQ(rename_in_object(separation, "Gold", "Silver"), 1U);
    EXPECT_EQ(separation.getArrayItem(1).getName(), "/Silver");

    const std::string data = "/Gold cs [/Separation /Gold /DeviceGray 0]";
    auto stream = pdf.newStream(data);
    stream.getDict().replaceKey("/ColorSpace",
                                QPDFObjectHandle::parse("[/Separation /Gold /DeviceGray 0]"));
    EXPECT_EQ(rename_in_object(stream, "Gold", "Silver"), 1U);
    EXPECT_EQ(stream.getDict().getKey("/ColorSpace").getArrayItem(1).getName(), "/Silver");
    const auto raw = stream.getRawStreamData();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize()), data);
}

TEST(RenameInObject, MendsColorantsReachedThroughReferences) {
    QPDF pdf;
    pdf.emptyPDF();
    auto colorants = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Gold 1 >>"));
    auto attributes = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< >>"));
    attributes.replaceKey("/Colorants", colorants);
    auto device_n = QPDFObjectHandle::parse("[/DeviceN [/Gold] /DeviceCMYK 0]");
    device_n.appendItem(attributes);
    EXPECT_EQ(rename_in_object(device_n, "Gold", "Silver"), 1U);
    EXPECT_EQ(colorants.unparseResolved(), "<< /Silver 1 >>");
}

} // namespace
} // namespace veltrine::inspector
