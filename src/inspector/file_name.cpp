/*
 * Picks the name to show for a path by trimming it from the end until a usable component is left.
 */
#include "file_name.hpp"

#include <veltrine/support/utf8.hpp>

namespace veltrine::inspector {

std::string display_file_name(std::string_view path) {
    while (!path.empty()) {
        while (!path.empty() && path.back() == '/') {
            path.remove_suffix(1);
        }
        const std::size_t slash = path.rfind('/');
        const std::string_view last =
            slash == std::string_view::npos ? path : path.substr(slash + 1);
        // "a/b.pdf/./" loses its slash, then the ".", and the next round strips the slash again
        // and finds "b.pdf".
        if (last == ".") {
            path.remove_suffix(last.size());
            continue;
        }
        if (last.empty() || last == "..") {
            break;
        }
        return utf8_lossy(last);
    }
    return "Document.pdf";
}

} // namespace veltrine::inspector
