#include "page_request.hpp"

#include <veltrine/support/hex_digit.hpp>

#include <array>
#include <utility>

namespace veltrine::shell {
namespace {

constexpr std::string_view page_authority = "veltrine://localhost";

// Decodes %XX escapes; fails on a malformed escape or an encoded NUL.
bool percent_decode(std::string_view text, std::string& decoded) {
    decoded.clear();
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            decoded += text[index];
            continue;
        }
        if (index + 2 >= text.size()) {
            return false;
        }
        const int high = hex_digit_value(text[index + 1]);
        const int low = hex_digit_value(text[index + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            return false;
        }
        decoded += static_cast<char>(high * 16 + low);
        index += 2;
    }
    return true;
}

// An asset path stays inside the asset folder: no empty, "." or ".."
// segments and no backslashes.
bool safe_asset_path(std::string_view path) {
    if (path.find('\\') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const auto end = slash == std::string_view::npos ? path.size() : slash;
        const auto segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

} // namespace

PageRoute route_page_request(std::string_view uri) {
    if (!uri.starts_with(page_authority)) {
        return {PageRoute::Kind::wrong_host, {}};
    }
    std::string_view path = uri.substr(page_authority.size());
    if (!path.empty() && path.front() != '/') {
        return {PageRoute::Kind::wrong_host, {}}; // "veltrine://localhost.evil/..."
    }
    if (const auto end = path.find_first_of("?#"); end != std::string_view::npos) {
        path = path.substr(0, end);
    }
    std::string decoded;
    if (!percent_decode(path, decoded)) {
        return {PageRoute::Kind::not_found, {}};
    }
    if (decoded.empty() || decoded == "/") {
        return {PageRoute::Kind::asset, "index.html"};
    }
    if (decoded.starts_with("/ipc/")) {
        std::string name = decoded.substr(5);
        if (name.empty() || name.find('/') != std::string::npos) {
            return {PageRoute::Kind::not_found, {}};
        }
        return {PageRoute::Kind::ipc, std::move(name)};
    }
    if (decoded == "/index.html" || decoded == "/app-icon.svg") {
        return {PageRoute::Kind::asset, decoded.substr(1)};
    }
    if (decoded.starts_with("/assets/") && safe_asset_path(std::string_view(decoded).substr(1))) {
        return {PageRoute::Kind::asset, decoded.substr(1)};
    }
    return {PageRoute::Kind::not_found, {}};
}

std::string_view asset_content_type(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> types{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".wasm", "application/wasm"},
        {".txt", "text/plain; charset=utf-8"},
    }};
    const auto slash = path.rfind('/');
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        const auto extension = name.substr(dot);
        for (const auto& [known, type] : types) {
            if (extension == known) {
                return type;
            }
        }
    }
    return "application/octet-stream";
}

} // namespace veltrine::shell
