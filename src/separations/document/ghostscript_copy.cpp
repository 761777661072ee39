/*
 * Compares object ids and looks for kids to tell whether the trailer's /Info is page structure,
 * and writes a document without that entry through a stdio stream onto a file in memory. The check
 * has to come before the copy, which takes /Info out of the document it is given.
 */
#include "document/ghostscript_copy.hpp"

#include "ghostscript/render_files.hpp"
#include "pdf/pdf_values.hpp"

#include <veltrine/support/file_handle.hpp>
#include <veltrine/support/system_error_text.hpp>

#include <qpdf/QPDFObjectHandle.hh>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace veltrine::separations {

namespace {

std::string copy_failure(int error) {
    return "The PDF could not be copied for Ghostscript: " + system_error_text(error) + ".";
}

} // namespace

bool information_is_page_structure(const inspector::PdfDocument& pdf) {
    const auto info = pdf.trailer_entry("/Info");
    const auto info_id = info ? inspector::object_id_of(*info) : std::nullopt;
    // An /Info without an id must end here: below, two empty ids would compare equal.
    if (!info_id) {
        return false;
    }
    // A node of the page tree above a page is the one kind of dictionary
    // with kids; the catalog is the trailer's root.
    const auto root = pdf.trailer_entry("/Root");
    return (root && inspector::object_id_of(*root) == info_id) ||
           inspector::dict_value(*info, "/Kids").has_value();
}

std::expected<FileDescriptor, std::string> copy_without_information(inspector::PdfDocument& pdf) {
    auto copy = memory_file("veltrine-pdf-copy", {}, "copy of the PDF");
    if (!copy) {
        return std::unexpected(copy.error());
    }
    // The stream gets a descriptor of its own, so the one returned stays open when the stream
    // closes.
    const int duplicate = ::fcntl(copy->get(), F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0) {
        return std::unexpected(copy_failure(errno));
    }
    FileHandle file(::fdopen(duplicate, "wb"));
    if (!file) {
        // Saved first, as ::close may change errno.
        const int error = errno;
        ::close(duplicate);
        return std::unexpected(copy_failure(error));
    }
    pdf.remove_trailer_entry("/Info");
    if (auto written = pdf.write_to(file.get()); !written) {
        return std::unexpected(written.error());
    }
    // A failed last write shows here, while it can still be returned.
    if (std::fflush(file.get()) != 0) {
        return std::unexpected(copy_failure(errno));
    }
    return std::move(*copy);
}

} // namespace veltrine::separations
