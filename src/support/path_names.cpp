#include <veltrine/support/path_names.hpp>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace veltrine {
namespace {

struct FreeMemory {
    void operator()(char* memory) const noexcept { std::free(memory); }
};

char lower_ascii(char letter) {
    return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
}

} // namespace

std::expected<std::string, int> canonical_path(const std::string& path) {
    // The system takes paths as C strings: one holding a NUL byte would be
    // cut short and name a different file.
    if (path.find('\0') != std::string::npos) {
        return std::unexpected(EINVAL);
    }
    const std::unique_ptr<char, FreeMemory> resolved(::realpath(path.c_str(), nullptr));
    if (resolved == nullptr) {
        return std::unexpected(errno);
    }
    return std::string(resolved.get());
}

bool has_file_extension(std::string_view name, std::string_view extension) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return false;
    }
    const std::string_view found = name.substr(dot + 1);
    if (found.size() != extension.size()) {
        return false;
    }
    for (std::size_t at = 0; at < extension.size(); ++at) {
        if (lower_ascii(found[at]) != extension[at]) {
            return false;
        }
    }
    return true;
}

bool is_pdf_file_name(std::string_view name) {
    return has_file_extension(name, "pdf");
}

} // namespace veltrine
