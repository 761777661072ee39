#include "page_content.hpp"

#include <qpdf/QPDFObjectHandle.hh>

namespace veltrine::inspector {

bool assemble_page_content(const PdfDocument& document, ObjectId page, std::string& content) {
    content.clear();
    for (const ObjectId id : document.content_stream_ids(page)) {
        auto stream = document.fetch_object(id);
        if (!stream || !stream->isStream()) {
            continue;
        }
        const std::size_t remaining =
            content.size() < page_content_budget ? page_content_budget - content.size() : 0;
        const auto decoded = document.decode_stream(*stream, remaining, content);
        if (!decoded) {
            if (decoded.error() == StreamDecodeFailure::limit_reached) {
                return false;
            }
            // Filters we cannot apply: the bytes may still be plain content.
            if (!document.raw_stream_data(*stream, remaining, content)) {
                return false;
            }
        }
        content.push_back('\n');
    }
    return true;
}

} // namespace veltrine::inspector
