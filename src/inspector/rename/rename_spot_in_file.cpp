#include "pdf/pdf_document.hpp"
#include "pdf/pdf_values.hpp"
#include "rename/rename_in_object.hpp"
#include "text/sentence.hpp"
#include "text/white_space.hpp"

#include <veltrine/inspector/inspect_pdf_file.hpp>
#include <veltrine/inspector/rename_spot.hpp>
#include <veltrine/support/file_handle.hpp>
#include <veltrine/support/new_file.hpp>
#include <veltrine/support/path_names.hpp>
#include <veltrine/support/system_error_text.hpp>
#include <veltrine/support/utf8.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrine::inspector {

namespace {

constexpr std::size_t longest_ink_name = 128;
constexpr std::size_t nesting_limit = 256;

// True for text that is valid UTF-8 free of C0 and C1 control characters
// (and DEL).
bool is_printable_utf8(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = utf8_sequence_length(text, at);
        if (length == 0) {
            return false;
        }
        const char32_t code_point = decode_utf8(text.substr(at, length));
        if (code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F)) {
            return false;
        }
        at += length;
    }
    return true;
}

bool is_usable_rename(const std::string& old_name, const std::string& new_name) {
    return !old_name.empty() && !trim_white_space(new_name).empty() &&
           new_name.size() <= longest_ink_name && new_name != old_name &&
           is_printable_utf8(new_name) && new_name != "All" && new_name != "None";
}

bool path_exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

bool is_name(std::optional<QPDFObjectHandle> value, const char* wanted) {
    return value && value->isName() && value->getName() == wanted;
}

// True when the object, or a direct object inside it, is a signature or a
// signature field.
bool holds_signature(QPDFObjectHandle object, std::size_t depth) {
    if (depth > nesting_limit) {
        return false;
    }
    if (object.isStream() || object.isDictionary()) {
        if (is_name(dict_value(object, "/FT"), "/Sig") ||
            is_name(dict_value(object, "/Type"), "/Sig")) {
            return true;
        }
        QPDFObjectHandle dictionary = object.isStream() ? object.getDict() : object;
        for (const auto& key : dictionary.getKeys()) {
            auto value = entry(dictionary, key);
            if (value && !value->isIndirect() && holds_signature(*value, depth + 1)) {
                return true;
            }
        }
    } else if (object.isArray()) {
        const int size = object.getArrayNItems();
        for (int index = 0; index < size; ++index) {
            QPDFObjectHandle item = object.getArrayItem(index);
            if (!item.isIndirect() && holds_signature(item, depth + 1)) {
                return true;
            }
        }
    }
    return false;
}

bool is_signed(PdfDocument& document) {
    bool found = false;
    document.for_each_object([&found](QPDFObjectHandle& object) {
        try {
            found = found || holds_signature(object, 0);
        } catch (const std::exception&) {
            // An object the model cannot read holds no signature.
        }
    });
    return found;
}

bool has_ink(const DocumentInspection& report, const std::string& ink) {
    return std::any_of(report.spot_inks.begin(), report.spot_inks.end(),
                       [&ink](const SpotInk& spot) { return spot.name == ink; });
}

std::expected<RenamedCopy, std::string> rename_and_save(const std::string& source,
                                                        const std::string& destination,
                                                        const std::string& old_name,
                                                        const std::string& new_name) {
    const auto canonical_source = canonical_path(source);
    const auto canonical_destination = canonical_path(destination);
    if (canonical_source && canonical_destination && *canonical_source == *canonical_destination) {
        return std::unexpected(
            std::string("Choose a different file name. The original PDF is never overwritten."));
    }
    if (!is_pdf_file_name(std::filesystem::path(destination).filename().native())) {
        return std::unexpected(std::string("Save the result as a PDF file."));
    }
    if (!is_usable_rename(old_name, new_name)) {
        return std::unexpected(std::string("Enter a valid spot ink name."));
    }
    if (path_exists(destination)) {
        return std::unexpected(
            std::string("Choose a new file name. Existing files are not overwritten."));
    }

    auto document = PdfDocument::load(source);
    if (!document) {
        return std::unexpected(document.error());
    }
    if (is_signed(*document)) {
        return std::unexpected(std::string("Signed PDFs cannot be renamed safely."));
    }
    std::size_t renamed = 0;
    document->for_each_object(
        [&](QPDFObjectHandle& object) { renamed += rename_in_object(object, old_name, new_name); });
    if (renamed == 0) {
        return std::unexpected(std::string("The spot color definition was not found in this PDF."));
    }

    const std::filesystem::path folder = std::filesystem::path(destination).parent_path();
    if (folder.empty()) {
        return std::unexpected(std::string("Choose a destination folder."));
    }
    auto temporary = create_temporary(folder);
    if (!temporary) {
        return std::unexpected(temporary.error());
    }
    TemporaryFileGuard guard(temporary->path);
    FileHandle file(::fdopen(temporary->descriptor, "wb"));
    if (!file) {
        const int error = errno;
        ::close(temporary->descriptor);
        return std::unexpected(system_error_text(error));
    }
    if (auto written = document->write_to(file.get()); !written) {
        return std::unexpected(written.error());
    }
    // The temporary file starts private; the copy is published with the
    // permissions any new file of the user's gets.
    if (std::fflush(file.get()) != 0 || ::fchmod(::fileno(file.get()), new_file_mode()) != 0 ||
        ::fsync(::fileno(file.get())) != 0) {
        return std::unexpected(system_error_text(errno));
    }

    auto saved = inspect_pdf_file(temporary->path);
    if (!saved) {
        return std::unexpected(saved.error());
    }
    if (!has_ink(*saved, new_name)) {
        return std::unexpected(std::string("The saved PDF did not contain the renamed ink."));
    }
    if (auto moved = move_without_replacing(temporary->path, destination); !moved) {
        return std::unexpected(moved.error());
    }
    guard.release();

    file.reset();
    auto report = inspect_pdf_file(destination);
    if (!report) {
        return std::unexpected(report.error());
    }
    return RenamedCopy{std::move(*report), destination};
}

} // namespace

std::expected<RenamedCopy, std::string> rename_spot_in_file(const std::string& source,
                                                            const std::string& destination,
                                                            const std::string& old_name,
                                                            const std::string& new_name) {
    try {
        return rename_and_save(source, destination, old_name, new_name);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("There was not enough memory to rename this ink."));
    } catch (const std::exception& error) {
        return std::unexpected(
            as_sentence(std::string("The spot ink could not be renamed: ") + error.what()));
    }
}

} // namespace veltrine::inspector
