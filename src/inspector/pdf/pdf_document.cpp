#include "pdf/pdf_document.hpp"

#include "pdf/page_tree_shape.hpp"
#include "pdf/pdf_values.hpp"
#include "pdf/pread_input_source.hpp"
#include "text/sentence.hpp"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>

#include <limits>

namespace veltrine::inspector {

namespace {

// Collects decoded bytes and refuses to grow past a limit. QPDF catches the
// exception thrown from write and reports a failed decode, so the pipeline
// remembers why it stopped.
class LimitedSink final : public Pipeline {
public:
    LimitedSink(std::string& out, std::size_t limit)
        : Pipeline("limited sink", nullptr), out_(out), limit_(limit) {}

    void write(unsigned char const* data, size_t length) override {
        if (length > limit_ - written_) {
            limit_reached_ = true;
            throw std::length_error("decoded stream passes its size limit");
        }
        out_.append(reinterpret_cast<const char*>(data), length);
        written_ += length;
    }
    void finish() override {}

    [[nodiscard]] bool limit_reached() const { return limit_reached_; }

private:
    std::string& out_;
    std::size_t limit_;
    std::size_t written_ = 0;
    bool limit_reached_ = false;
};

} // namespace

std::string unreadable_pdf_text(const std::exception& error) {
    // The object model's own errors name the file and the offset; the user
    // knows the file, and the detail says what went wrong.
    if (const auto* model_error = dynamic_cast<const QPDFExc*>(&error)) {
        if (model_error->getErrorCode() == qpdf_e_password) {
            return "This PDF is protected by a password and cannot be inspected.";
        }
        return as_sentence("This file could not be read as a PDF: " +
                           model_error->getMessageDetail());
    }
    return as_sentence(std::string("This file could not be read as a PDF: ") + error.what());
}

std::optional<ObjectId> object_id_of(const QPDFObjectHandle& object) {
    if (!object.isIndirect()) {
        return std::nullopt;
    }
    const QPDFObjGen og = object.getObjGen();
    if (og.getObj() <= 0 || og.getGen() < 0 ||
        og.getGen() > std::numeric_limits<std::uint16_t>::max()) {
        return std::nullopt;
    }
    return ObjectId{static_cast<std::uint32_t>(og.getObj()),
                    static_cast<std::uint16_t>(og.getGen())};
}

PdfDocument::PdfDocument() : qpdf_(std::make_unique<QPDF>()) {}
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;
PdfDocument::~PdfDocument() = default;

std::expected<PdfDocument, std::string> PdfDocument::load(const std::string& path,
                                                          FinalLink links) {
    auto source = PreadInputSource::open(path, path, links);
    if (!source) {
        return std::unexpected(source.error());
    }
    return load_source(*source);
}

std::expected<PdfDocument, std::string> PdfDocument::load_opened(FileDescriptor descriptor,
                                                                 std::uint64_t size,
                                                                 const std::string& description) {
    return load_source(PreadInputSource::adopt(std::move(descriptor),
                                               static_cast<qpdf_offset_t>(size), description));
}

std::expected<PdfDocument, std::string>
PdfDocument::load_source(const std::shared_ptr<PreadInputSource>& source) {
    if (source->size() == 0) {
        return std::unexpected(std::string("This file is empty, so it is not a PDF."));
    }
    PdfDocument document;
    try {
        document.qpdf_->setSuppressWarnings(true);
        document.qpdf_->processInputSource(source);
        const auto shape = check_page_tree_shape(*document.qpdf_);
        if (!shape) {
            return std::unexpected(shape.error());
        }
        const auto& pages = shape->shares_branches ? list_pages_once_per_path(*document.qpdf_)
                                                   : document.qpdf_->getAllPages();
        document.page_ids_.reserve(pages.size());
        for (const auto& page : pages) {
            if (auto id = object_id_of(page)) {
                document.page_ids_.push_back(*id);
            }
        }
    } catch (const std::exception& error) {
        return std::unexpected(unreadable_pdf_text(error));
    }
    return document;
}

std::string PdfDocument::version() const {
    return qpdf_->getPDFVersion();
}

bool PdfDocument::encrypted() const {
    try {
        return qpdf_->isEncrypted();
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<QPDFObjectHandle> PdfDocument::trailer_entry(const std::string& key) const {
    try {
        return dict_value(qpdf_->getTrailer(), key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void PdfDocument::remove_trailer_entry(const std::string& key) {
    try {
        qpdf_->getTrailer().removeKey(key);
    } catch (const std::exception&) {
    }
}

std::optional<QPDFObjectHandle> PdfDocument::fetch_object(ObjectId id) const {
    try {
        QPDFObjectHandle object = qpdf_->getObject(static_cast<int>(id.number), id.generation);
        if (object.isNull()) {
            return std::nullopt;
        }
        return object;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<QPDFObjectHandle> PdfDocument::fetch_dictionary(ObjectId id) const {
    auto object = fetch_object(id);
    if (!object) {
        return std::nullopt;
    }
    if (object->isStream()) {
        return object->getDict();
    }
    if (object->isDictionary()) {
        return object;
    }
    return std::nullopt;
}

std::vector<ObjectId> PdfDocument::content_stream_ids(ObjectId page) const {
    std::vector<ObjectId> ids;
    try {
        auto dictionary = fetch_dictionary(page);
        if (!dictionary || !dictionary->hasKey("/Contents")) {
            return ids;
        }
        QPDFObjectHandle contents = dictionary->getKey("/Contents");
        if (contents.isArray()) {
            const int count = contents.getArrayNItems();
            ids.reserve(static_cast<std::size_t>(count));
            for (int index = 0; index < count; ++index) {
                if (auto id = object_id_of(contents.getArrayItem(index))) {
                    ids.push_back(*id);
                }
            }
        } else if (auto id = object_id_of(contents)) {
            ids.push_back(*id);
        }
    } catch (const std::exception&) {
        // Whatever could be listed before the failure is kept.
    }
    return ids;
}

namespace {

// What a pipe through the filters left behind: broken data may leave the
// bytes decoded before the break in `out`.
enum class PartialData { discard, keep };

std::expected<void, StreamDecodeFailure> pipe_stream(QPDFObjectHandle& stream, std::size_t limit,
                                                     qpdf_stream_decode_level_e level,
                                                     PartialData partial, std::string& out) {
    const std::size_t start = out.size();
    LimitedSink sink(out, limit);
    bool filtered = false;
    bool succeeded = false;
    try {
        if (!stream.isStream()) {
            out.resize(start);
            return std::unexpected(StreamDecodeFailure::broken);
        }
        succeeded = stream.pipeStreamData(&sink, &filtered, 0, level, true, false);
    } catch (const std::exception&) {
        succeeded = false;
    }
    if (sink.limit_reached()) {
        out.resize(start);
        return std::unexpected(StreamDecodeFailure::limit_reached);
    }
    if (!succeeded) {
        if (partial == PartialData::discard) {
            out.resize(start);
        }
        return std::unexpected(StreamDecodeFailure::broken);
    }
    // When a filter cannot be applied at this level QPDF passes the data on
    // unfiltered and says so through `filtered`.
    if (level != qpdf_dl_none && !filtered) {
        out.resize(start);
        return std::unexpected(StreamDecodeFailure::not_applied);
    }
    return {};
}

} // namespace

std::expected<void, StreamDecodeFailure>
PdfDocument::decode_stream(QPDFObjectHandle stream, std::size_t limit, std::string& out) const {
    return pipe_stream(stream, limit, qpdf_dl_specialized, PartialData::discard, out);
}

std::expected<void, StreamDecodeFailure>
PdfDocument::decode_content_stream(QPDFObjectHandle stream, std::size_t limit,
                                   std::string& out) const {
    // The warnings of earlier reads are of no use here, and letting them pile
    // up would cost memory on a file that makes many.
    if (qpdf_->anyWarnings()) {
        (void)qpdf_->getWarnings();
    }
    auto decoded = pipe_stream(stream, limit, qpdf_dl_specialized, PartialData::keep, out);
    // A stream cut short inflates without an error, but with a warning.
    if (decoded && qpdf_->anyWarnings()) {
        return std::unexpected(StreamDecodeFailure::broken);
    }
    return decoded;
}

std::expected<void, StreamDecodeFailure>
PdfDocument::raw_stream_data(QPDFObjectHandle stream, std::size_t limit, std::string& out) const {
    return pipe_stream(stream, limit, qpdf_dl_none, PartialData::discard, out);
}

void PdfDocument::for_each_object(const std::function<void(QPDFObjectHandle&)>& visit) {
    std::vector<QPDFObjectHandle> objects;
    try {
        objects = qpdf_->getAllObjects();
    } catch (const std::exception&) {
        return;
    }
    for (auto& object : objects) {
        visit(object);
    }
}

std::expected<void, std::string> PdfDocument::write_to(std::FILE* file) {
    try {
        QPDFWriter writer(*qpdf_, "output", file, false);
        writer.write();
    } catch (const QPDFExc& error) {
        return std::unexpected(
            as_sentence("The PDF could not be written: " + error.getMessageDetail()));
    } catch (const std::exception& error) {
        return std::unexpected(
            as_sentence(std::string("The PDF could not be written: ") + error.what()));
    }
    return {};
}

} // namespace veltrine::inspector
