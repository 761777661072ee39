// Small, readable PDF fixtures for tests: objects are written as PDF text and
// the builder adds the header, a correct cross-reference table and trailer.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veltrine::testing {

class PdfBuilder {
public:
    explicit PdfBuilder(std::string version = "1.7") : version_(std::move(version)) {}

    // Reserves the next object number, to be filled with set() later.
    int reserve();
    // Adds an object with the given body ("<< /Type /Page >>") and answers its number.
    int add(std::string body);
    // Adds a stream; `dictionary_entries` go inside << >> beside /Length.
    int add_stream(const std::string& dictionary_entries, const std::string& data);
    void set(int number, std::string body);
    void set_stream(int number, const std::string& dictionary_entries, const std::string& data);

    // Extra trailer entries, for example "/Info 9 0 R".
    void trailer_entries(std::string entries) { trailer_entries_ = std::move(entries); }

    [[nodiscard]] std::string build(int root) const;

private:
    std::string version_;
    std::map<int, std::string> objects_;
    std::string trailer_entries_;
    int next_ = 1;
};

// A one-page document: catalog, page tree and page whose dictionary holds
// `page_entries` (besides /Type, /Parent) and whose content is `content`.
std::string single_page_pdf(const std::string& page_entries, const std::string& content = "");

// A temporary folder removed with the object.
// A whole file's bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    // Writes a file into the folder and answers its path.
    std::filesystem::path write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

// Compresses with zlib (FlateDecode) through the object model's own filter.
std::string flate(const std::string& data);

} // namespace veltrine::testing
