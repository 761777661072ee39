#include "paths.hpp"

#include "locked_set.hpp"

#include <veltrine/file_access/file_access.hpp>
#include <veltrine/support/system_error_text.hpp>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace veltrine::file_access {

namespace detail {
namespace {

// The system takes paths as C strings: one holding a NUL byte would be cut
// short and name a different file, so it names none.
bool holds_nul(const std::string& path) {
    return path.find('\0') != std::string::npos;
}

} // namespace

std::optional<struct stat> stat_path(const std::string& path) {
    struct stat info {};
    if (holds_nul(path) || ::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info;
}

std::expected<struct stat, int> lstat_path(const std::string& path) {
    if (holds_nul(path)) {
        return std::unexpected(EINVAL);
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return std::unexpected(errno);
    }
    return info;
}

std::string join_path(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    if (joined.empty() || joined.back() != '/') {
        joined += '/';
    }
    joined += name;
    return joined;
}

} // namespace detail

namespace {

constexpr std::string_view choose_pdf_text = "Choose a PDF file.";
constexpr std::string_view file_exists_text =
    "Choose a new file name. Existing files are not overwritten.";
constexpr std::string_view choose_destination_folder_text = "Choose a destination folder.";

// Where the last component of a path lies: trailing slashes and "."
// components are not components, so "a/b.pdf/." ends in "b.pdf". Nothing
// for a path made only of those (the root, ".", "").
struct Component {
    std::size_t begin = 0;
    std::size_t end = 0;
};

std::optional<Component> last_component(std::string_view path) {
    std::size_t end = path.size();
    for (;;) {
        while (end > 0 && path[end - 1] == '/') {
            --end;
        }
        if (end == 0) {
            return std::nullopt;
        }
        const std::size_t slash = path.rfind('/', end - 1);
        const std::size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
        if (path.substr(begin, end - begin) != ".") {
            return Component{begin, end};
        }
        end = begin;
    }
}

// The last component when it is an ordinary file name with the extension.
std::optional<Component> named_with(std::string_view path, std::string_view extension) {
    const auto component = last_component(path);
    if (!component) {
        return std::nullopt;
    }
    const std::string_view name = path.substr(component->begin, component->end - component->begin);
    if (name == ".." || !has_file_extension(name, extension)) {
        return std::nullopt;
    }
    return component;
}

Result<std::string> find_pdf_path(const std::string& path) {
    auto canonical = detail::canonical_path(path);
    if (!canonical) {
        return std::unexpected(system_error_text(canonical.error()));
    }
    // The name is judged after links are resolved: the file read is the
    // target, whatever the link is called.
    const auto info = detail::stat_path(*canonical);
    if (!info || !S_ISREG(info->st_mode) || !has_pdf_name(*canonical)) {
        return std::unexpected(std::string(choose_pdf_text));
    }
    return *std::move(canonical);
}

Result<std::string> find_destination_path(const std::string& path, OutputKind kind) {
    const auto name = named_with(path, kind.extension);
    if (!name) {
        return std::unexpected(std::string(kind.wrong_name_text));
    }
    // The file written is the one the last component names, so trailing
    // slashes and "." components are left out of the existence check too:
    // "out.pdf/" must not slip past an existing out.pdf.
    const std::string target = path.substr(0, name->end);
    if (detail::stat_path(target)) {
        return std::unexpected(std::string(file_exists_text));
    }
    const std::string file_name = path.substr(name->begin, name->end - name->begin);
    if (file_name.find('\0') != std::string::npos) {
        return std::unexpected(system_error_text(EINVAL));
    }
    std::string parent = path.substr(0, name->begin);
    while (parent.size() > 1 && parent.back() == '/') {
        parent.pop_back();
    }
    const auto folder = detail::canonical_path(parent);
    if (!folder) {
        return std::unexpected(system_error_text(folder.error()));
    }
    const auto info = detail::stat_path(*folder);
    if (!info || !S_ISDIR(info->st_mode)) {
        return std::unexpected(std::string(choose_destination_folder_text));
    }
    return detail::join_path(*folder, file_name);
}

} // namespace

bool has_pdf_name(const std::string& path) {
    return named_with(path, "pdf").has_value();
}

Result<std::string> pdf_path(const std::string& path) {
    return detail::answer_without_throwing([&] { return find_pdf_path(path); });
}

Result<std::string> destination_path(const std::string& path, OutputKind kind) {
    return detail::answer_without_throwing([&] { return find_destination_path(path, kind); });
}

} // namespace veltrine::file_access
