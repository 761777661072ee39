#include "document/ghostscript_copy.hpp"

#include "ghostscript/render_files.hpp"
#include "pdf/pdf_values.hpp"

#include <veltrine/support/system_error_text.hpp>

#include <qpdf/QPDFObjectHandle.hh>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <set>
#include <unistd.h>

namespace veltrine::separations {

namespace {

// Deeper than any page tree a producer writes; a deeper chain is a loop.
constexpr int parent_depth_limit = 64;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

std::optional<inspector::ObjectId> entry_id(const QPDFObjectHandle& dictionary, const char* key) {
    const auto value = inspector::dict_value(dictionary, key);
    return value ? inspector::object_id_of(*value) : std::nullopt;
}

std::string copy_failure(int error) {
    return "The PDF could not be copied for Ghostscript: " + system_error_text(error) + ".";
}

} // namespace

bool information_is_page_structure(const inspector::PdfDocument& pdf) {
    const auto info = pdf.trailer_entry("/Info");
    const auto info_id = info ? inspector::object_id_of(*info) : std::nullopt;
    if (!info_id) {
        return false;
    }
    const auto root = pdf.trailer_entry("/Root");
    if (root &&
        (inspector::object_id_of(*root) == info_id || entry_id(*root, "/Pages") == info_id)) {
        return true;
    }
    // Every node above a page, each visited once.
    std::set<inspector::ObjectId> seen;
    for (const auto& page : pdf.page_ids()) {
        auto node = pdf.fetch_dictionary(page);
        for (int depth = 0; node && depth < parent_depth_limit; ++depth) {
            auto parent = inspector::dict_value(*node, "/Parent");
            const auto parent_id = parent ? inspector::object_id_of(*parent) : std::nullopt;
            if (!parent_id || !seen.insert(*parent_id).second) {
                break;
            }
            if (*parent_id == *info_id) {
                return true;
            }
            node = std::move(parent);
        }
    }
    return false;
}

std::expected<FileDescriptor, std::string> copy_without_information(inspector::PdfDocument& pdf) {
    auto copy = memory_file("veltrine-pdf-copy", {}, "copy of the PDF");
    if (!copy) {
        return std::unexpected(copy.error());
    }
    const int duplicate = ::fcntl(copy->get(), F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0) {
        return std::unexpected(copy_failure(errno));
    }
    FileHandle file(::fdopen(duplicate, "wb"));
    if (!file) {
        const int error = errno;
        ::close(duplicate);
        return std::unexpected(copy_failure(error));
    }
    pdf.remove_trailer_entry("/Info");
    if (auto written = pdf.write_to(file.get()); !written) {
        return std::unexpected(written.error());
    }
    if (std::fflush(file.get()) != 0) {
        return std::unexpected(copy_failure(errno));
    }
    return std::move(*copy);
}

} // namespace veltrine::separations
