#include "content/scan_painted_paths.hpp"

#include "content/content_tokenizer.hpp"
#include "content/scan_content.hpp"

namespace veltrine::inspector {

void scan_painted_paths(const PdfDocument& /*document*/, std::string_view content,
                        const std::vector<QPDFObjectHandle>& /*resources*/, PageNumber /*page*/,
                        unsigned depth, GraphicsState /*state*/, double /*user_unit*/,
                        Inventory& /*inventory*/) {
    // The interpreter reports both of these for the same content.
    if (depth >= content_depth_limit || !check_content_syntax(content)) {
        return;
    }
}

} // namespace veltrine::inspector
