#include "document/ghostscript_copy.hpp"
#include "page_geometry.hpp"
#include "pdf/pdf_document.hpp"
#include "pdf/pdf_values.hpp"

#include <veltrine/separations/separations_document.hpp>
#include <veltrine/support/system_error_text.hpp>

#include <qpdf/QPDFObjectHandle.hh>

#include <cerrno>
#include <fcntl.h>
#include <functional>

namespace veltrine::separations {

namespace {

// An ICC output profile is a few megabytes at the very most; a larger stream
// under that name is no profile to hand to the renderer.
constexpr std::size_t profile_size_limit = std::size_t{32} << 20;

PointRect point_rect(const inspector::PdfBox& box) {
    return PointRect{box.x, box.y, box.width, box.height};
}

PageGeometry page_geometry(const inspector::PageInfo& info) {
    PageGeometry geometry;
    geometry.has_bleed_box = info.bleed_box.has_value();
    geometry.rendered = point_rect(info.bleed_box.value_or(info.crop_box));
    geometry.box = point_rect(info.trim_box.value_or(info.crop_box));
    geometry.box_name = info.trim_box ? "TrimBox" : "CropBox";
    geometry.rotation = static_cast<int>(info.rotation);
    return geometry;
}

std::string profile_key(const std::string& bytes) {
    return std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
}

std::optional<std::string> text_entry(QPDFObjectHandle dictionary, const char* key) {
    auto value = inspector::dict_value(dictionary, key);
    if (!value || !value->isString()) {
        return std::nullopt;
    }
    auto text = value->getUTF8Value();
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// The first output intent with a four-colour profile, a PDF/X intent first.
std::optional<ColourProfile> output_intent_profile(const inspector::PdfDocument& document) {
    auto root = document.trailer_entry("/Root");
    if (!root) {
        return std::nullopt;
    }
    auto intents = inspector::dict_value(*root, "/OutputIntents");
    if (!intents || !intents->isArray()) {
        return std::nullopt;
    }
    std::vector<QPDFObjectHandle> ordered;
    for (int pass = 0; pass < 2; ++pass) {
        for (int index = 0; index < intents->getArrayNItems(); ++index) {
            auto intent = inspector::resolve(intents->getArrayItem(index));
            if (!intent || !intent->isDictionary()) {
                continue;
            }
            const auto subtype = inspector::dict_value(*intent, "/S");
            const bool pdfx = subtype && inspector::name(*subtype) == "GTS_PDFX";
            if (pdfx == (pass == 0)) {
                ordered.push_back(*intent);
            }
        }
    }
    for (auto& intent : ordered) {
        auto profile = inspector::dict_value(intent, "/DestOutputProfile");
        if (!profile || !profile->isStream()) {
            continue;
        }
        auto components = inspector::dict_value(*profile, "/N");
        if (!components || inspector::integer_value(*components) != 4) {
            continue;
        }
        ColourProfile found;
        if (!document.decode_stream(*profile, profile_size_limit, found.bytes) ||
            found.bytes.size() < 128) {
            continue;
        }
        found.name = text_entry(intent, "/OutputConditionIdentifier")
                         .value_or(text_entry(intent, "/Info")
                                       .value_or(text_entry(intent, "/OutputCondition")
                                                     .value_or("Output intent profile")));
        found.key = profile_key(found.bytes);
        return found;
    }
    return std::nullopt;
}

} // namespace

ColourProfile default_colour_profile() {
    return ColourProfile{"Ghostscript default CMYK (default_cmyk.icc)", {}, "ghostscript-default"};
}

std::expected<SeparationsDocument, std::string> open_separations_document(const std::string& path,
                                                                          FinalLink links) {
    auto opened = open_regular_file(path, "This is not a regular file.", links);
    if (!opened) {
        return std::unexpected(std::move(opened.error()));
    }
    SeparationsDocument document;
    document.path = path;
    const struct stat& status = opened->status;
    document.identity = FileIdentity{
        static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::uint64_t>(status.st_size),
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
    FileDescriptor for_reading(::fcntl(opened->descriptor.get(), F_DUPFD_CLOEXEC, 0));
    if (!for_reading.valid()) {
        return std::unexpected(system_error_text(errno));
    }
    try {
        auto pdf = inspector::PdfDocument::load_opened(std::move(for_reading),
                                                       document.identity.size, path);
        if (!pdf) {
            return std::unexpected(pdf.error());
        }
        const auto& ids = pdf->page_ids();
        for (std::size_t index = 0; index < ids.size(); ++index) {
            auto info = inspector::read_page_info(*pdf, ids[index],
                                                  static_cast<inspector::PageNumber>(index + 1));
            if (!info) {
                return std::unexpected("Page " + std::to_string(index + 1) +
                                       " has no usable MediaBox.");
            }
            document.pages.push_back(page_geometry(*info));
        }
        document.colour_profile = output_intent_profile(*pdf).value_or(default_colour_profile());
        if (information_is_page_structure(*pdf)) {
            auto copy = copy_without_information(*pdf);
            if (!copy) {
                return std::unexpected(std::move(copy.error()));
            }
            document.file = std::move(*copy);
        }
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("There was not enough memory to read this PDF."));
    } catch (const std::exception& error) {
        return std::unexpected(inspector::unreadable_pdf_text(error));
    }
    if (!document.file.valid()) {
        document.file = std::move(opened->descriptor);
    }
    return document;
}

} // namespace veltrine::separations
