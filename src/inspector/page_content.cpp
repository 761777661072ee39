#include "page_content.hpp"

#include <qpdf/QPDFObjectHandle.hh>

namespace veltrine::inspector {

PageContent assemble_page_content(const PdfDocument& document, ObjectId page,
                                  std::string& content) {
    content.clear();
    PageContent result = PageContent::whole;
    for (const ObjectId id : document.content_stream_ids(page)) {
        auto stream = document.fetch_object(id);
        if (!stream || !stream->isStream()) {
            continue;
        }
        const std::size_t remaining =
            content.size() < page_content_budget ? page_content_budget - content.size() : 0;
        const auto decoded = document.decode_content_stream(*stream, remaining, content);
        if (!decoded) {
            switch (decoded.error()) {
            case StreamDecodeFailure::limit_reached:
                return PageContent::unreadable;
            case StreamDecodeFailure::broken:
                // The bytes decoded before the break may still be read.
                result = PageContent::damaged;
                break;
            case StreamDecodeFailure::not_applied:
                // Filters we cannot apply: the bytes may still be plain content.
                if (!document.raw_stream_data(*stream, remaining, content)) {
                    return PageContent::unreadable;
                }
                break;
            }
        }
        content.push_back('\n');
    }
    return result;
}

} // namespace veltrine::inspector
