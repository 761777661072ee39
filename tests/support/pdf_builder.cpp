/*
 * Assembles PDF files as plain text and gives tests the temporary folders, file reading and
 * compression that go with them. Object bodies wait in a map under their numbers, so they can be
 * filled in any order and refer to numbers reserved earlier. build() then writes them in ascending
 * order and notes where each begins, which the cross-reference table needs.
 */
#include "pdf_builder.hpp"

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace veltrine::testing {

int PdfBuilder::reserve() {
    return next_++;
}

int PdfBuilder::add(std::string body) {
    const int number = reserve();
    set(number, std::move(body));
    return number;
}

int PdfBuilder::add_stream(const std::string& dictionary_entries, const std::string& data) {
    const int number = reserve();
    set_stream(number, dictionary_entries, data);
    return number;
}

// Setting a number again replaces its body. The number should come from reserve(), because build()
// lists only numbers below next_ in its table.
void PdfBuilder::set(int number, std::string body) {
    objects_[number] = std::move(body);
}

// /Length counts the data alone, without the line break before endstream, so the caller's entries
// must not bring a /Length of their own.
void PdfBuilder::set_stream(int number, const std::string& dictionary_entries,
                            const std::string& data) {
    set(number, "<< " + dictionary_entries + " /Length " + std::to_string(data.size()) +
                    " >>\nstream\n" + data + "\nendstream");
}

std::string PdfBuilder::build(int root) const {
    // The second line holds four bytes above 127, the usual sign to other programs that the file
    // is binary.
    std::string out = "%PDF-" + version_ + "\n%\xE2\xE3\xCF\xD3\n";
    std::map<int, std::size_t> offsets;
    for (const auto& [number, body] : objects_) {
        // Taken before the object is appended, so it points at the first digit of its number. With
        // version 1.7 the header is 9 + 6 bytes and object 1 begins at 15.
        offsets[number] = out.size();
        out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    const int size = next_;
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
    // Every number below size needs an entry of exactly 20 bytes; one reserved but never set is
    // listed as free.
    for (int number = 1; number < size; ++number) {
        char line[32];
        const auto found = offsets.find(number);
        if (found == offsets.end()) {
            std::snprintf(line, sizeof line, "%010d 00000 f \n", 0);
        } else {
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", found->second);
        }
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(size) + " /Root " + std::to_string(root) +
           " 0 R " + trailer_entries_ + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

std::string single_page_pdf(const std::string& page_entries, const std::string& content) {
    PdfBuilder pdf;
    const int catalog = pdf.reserve();
    const int pages = pdf.reserve();
    const int page = pdf.reserve();
    const int contents = pdf.add_stream("", content);
    pdf.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
    pdf.set(pages, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
    pdf.set(page, "<< /Type /Page /Parent " + std::to_string(pages) + " 0 R /Contents " +
                      std::to_string(contents) + " 0 R " + page_entries + " >>");
    return pdf.build(catalog);
}

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "veltrine-test-XXXXXX").string();
    // mkdtemp writes the unique name over the six X's in place, so path_ is taken from pattern
    // only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TempDir::~TempDir() {
    // With an error code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& bytes) const {
    const auto file = path_ / name;
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

std::string flate(const std::string& data) {
    std::string out;
    Pl_String sink("sink", nullptr, out);
    Pl_Flate deflate("deflate", &sink, Pl_Flate::a_deflate);
    deflate.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    // The compressed data is complete in out only after finish() has flushed the filter.
    deflate.finish();
    return out;
}

} // namespace veltrine::testing
