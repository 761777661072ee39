// A loaded PDF file: the engine's one way into the PDF object model.
//
// Everything the engine asks of the object model goes through here or through
// pdf_values.hpp, and no exception of the object model leaves this layer:
// failures come back as values.
#pragma once

#include "pdf/object_id.hpp"

#include <veltrine/support/file_descriptor.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPDF;
class QPDFObjectHandle;

namespace veltrine::inspector {
class PreadInputSource;
}

namespace veltrine::inspector {

enum class StreamDecodeFailure {
    limit_reached, // the decoded data would pass the given limit
    not_applied,   // the object model does not apply one of the filters
    broken,        // a filter failed on the data, or the object model warned
};

class PdfDocument {
public:
    // Loads a whole file with default options (cross-reference repair on,
    // no password). The error text is written for the user.
    static std::expected<PdfDocument, std::string> load(const std::string& path,
                                                        FinalLink links = FinalLink::follow);

    // Loads a regular file already open, `size` bytes long, as `load` does;
    // `description` names it in error texts.
    static std::expected<PdfDocument, std::string>
    load_opened(FileDescriptor descriptor, std::uint64_t size, const std::string& description);

    PdfDocument(PdfDocument&&) noexcept;
    PdfDocument& operator=(PdfDocument&&) noexcept;
    ~PdfDocument();

    // The header version, for example "1.7".
    [[nodiscard]] std::string version() const;

    // Whether the file is encrypted (it loaded, so without a user password).
    [[nodiscard]] bool encrypted() const;

    // A trailer entry ("Root", "Info") with references followed.
    [[nodiscard]] std::optional<QPDFObjectHandle> trailer_entry(const std::string& key) const;

    // Takes an entry out of the trailer, which changes what write_to writes.
    void remove_trailer_entry(const std::string& key);

    // The dictionary of an object (a stream's own dictionary for a stream).
    [[nodiscard]] std::optional<QPDFObjectHandle> fetch_dictionary(ObjectId id) const;
    [[nodiscard]] std::optional<QPDFObjectHandle> fetch_object(ObjectId id) const;

    // Page object ids in page-tree order; index 0 is page 1.
    [[nodiscard]] const std::vector<ObjectId>& page_ids() const { return page_ids_; }

    // The streams named by a page's "Contents": one stream, or an array of
    // references, directly or through a reference.
    [[nodiscard]] std::vector<ObjectId> content_stream_ids(ObjectId page) const;

    // Decodes a stream's filters and appends the result to `out`, unless the
    // decoded size would pass `limit` bytes; on failure `out` is unchanged.
    [[nodiscard]] std::expected<void, StreamDecodeFailure>
    decode_stream(QPDFObjectHandle stream, std::size_t limit, std::string& out) const;

    // Decodes a page's or a form's content stream like decode_stream, but
    // any warning the object model issues meanwhile means broken data, and
    // on broken data what was decoded before the break stays in `out`.
    [[nodiscard]] std::expected<void, StreamDecodeFailure>
    decode_content_stream(QPDFObjectHandle stream, std::size_t limit, std::string& out) const;

    // Appends the stream's data as stored in the file, still encoded, unless
    // it is longer than `limit` bytes; on failure `out` is unchanged.
    [[nodiscard]] std::expected<void, StreamDecodeFailure>
    raw_stream_data(QPDFObjectHandle stream, std::size_t limit, std::string& out) const;

    // Calls `visit` once for every object of the document. The handles may be
    // changed in place, which changes the document.
    void for_each_object(const std::function<void(QPDFObjectHandle&)>& visit);

    // Writes the whole document to an open file, which stays open.
    [[nodiscard]] std::expected<void, std::string> write_to(std::FILE* file);

private:
    PdfDocument();
    static std::expected<PdfDocument, std::string>
    load_source(const std::shared_ptr<PreadInputSource>& source);
    std::unique_ptr<QPDF> qpdf_;
    std::vector<ObjectId> page_ids_;
};

// The text for the user when reading a PDF failed with `error`, one sentence:
// "This file could not be read as a PDF: " and what went wrong.
std::string unreadable_pdf_text(const std::exception& error);

// The object id of an indirect object handle; nothing for a direct object.
std::optional<ObjectId> object_id_of(const QPDFObjectHandle& object);

} // namespace veltrine::inspector
