#include "metadata/document_metadata.hpp"

namespace veltrine::inspector {

// Metadata is not read yet: the record stays empty.
DocumentMetadata document_metadata(const PdfDocument& /*document*/) {
    return {};
}

std::optional<std::string> document_info(const PdfDocument& /*document*/,
                                         const std::string& /*key*/) {
    return std::nullopt;
}

} // namespace veltrine::inspector
