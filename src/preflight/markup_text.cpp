#include "markup_text.hpp"

#include <veltrine/support/utf8.hpp>

namespace veltrine::preflight::detail {

std::string markup_text(std::string_view raw) {
    const std::string text = utf8_lossy(raw);
    std::string escaped;
    escaped.reserve(text.size());
    for (const char letter : text) {
        switch (letter) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            if (static_cast<unsigned char>(letter) >= 0x20 || letter == '\t' || letter == '\n' ||
                letter == '\r') {
                if (letter != '\x7F') {
                    escaped.push_back(letter);
                }
            }
        }
    }
    return escaped;
}

} // namespace veltrine::preflight::detail
