#include "actions/document_actions.hpp"
#include "annotations/printing_annotations.hpp"
#include "content/content_scan.hpp"
#include "content/transparency_use.hpp"
#include "file_name.hpp"
#include "graphics/resources.hpp"
#include "icc/record_icc_profile.hpp"
#include "inventory.hpp"
#include "metadata/document_metadata.hpp"
#include "page_content.hpp"
#include "page_geometry.hpp"
#include "page_tree.hpp"
#include "pdf/pdf_document.hpp"
#include "pdf/pdf_values.hpp"

#include <veltrine/contract/contract.hpp>
#include <veltrine/inspector/inspect_pdf_file.hpp>

#include <qpdf/QUtil.hh>

#include <array>
#include <string_view>
#include <tuple>

namespace veltrine::inspector {

namespace {

constexpr std::array<std::string_view, 3> default_color_space_keys = {"/DefaultCMYK", "/DefaultRGB",
                                                                      "/DefaultGray"};

void record_default_color_spaces(const PdfDocument& document, const ResourceChain& resources,
                                 PageNumber page, Inventory& inventory) {
    for (auto dictionary : resources) {
        auto spaces = dict_value(dictionary, "/ColorSpace");
        if (!spaces || !spaces->isDictionary()) {
            continue;
        }
        for (const std::string_view key : default_color_space_keys) {
            auto space = dict_value(*spaces, std::string(key));
            if (!space || !space->isArray() || space->getArrayNItems() < 2) {
                continue;
            }
            const auto family = name(space->getArrayItem(0));
            if (family && *family == "ICCBased") {
                record_icc_profile(document, space->getArrayItem(1), std::string(key.substr(1)),
                                   page, inventory);
            }
        }
    }
}

std::string unreadable_content_message(PageNumber page) {
    return "Page " + std::to_string(page) +
           " content could not be read; its ink and asset inventory may be incomplete.";
}

std::string undecodable_content_message(PageNumber page) {
    return "Page " + std::to_string(page) +
           " content could not be decoded; its ink and asset inventory may be incomplete.";
}

std::optional<std::string> output_intent_summary(const std::vector<OutputIntent>& intents) {
    if (intents.empty()) {
        return std::nullopt;
    }
    const OutputIntent& first = intents.front();
    if (first.identifier) {
        return first.identifier;
    }
    if (first.condition) {
        return first.condition;
    }
    if (first.info) {
        return first.info;
    }
    if (first.profile && first.profile->description) {
        return first.profile->description;
    }
    return std::nullopt;
}

// The trailer's /ID as two hex strings; nothing unless it is two strings.
std::optional<std::vector<std::string>> trailer_id(const PdfDocument& document) {
    try {
        auto id = document.trailer_entry("/ID");
        if (!id || !id->isArray() || id->getArrayNItems() != 2) {
            return std::nullopt;
        }
        std::vector<std::string> parts;
        for (int index = 0; index < 2; ++index) {
            auto part = resolve(id->getArrayItem(index));
            if (!part || !part->isString()) {
                return std::nullopt;
            }
            parts.push_back(QUtil::hex_encode(part->getStringValue()));
        }
        return parts;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Moves what the inventory gathered into the report's lists.
void take_inventory(Inventory& inventory, DocumentInspection& report) {
    if (inventory.functions.budget_exhausted) {
        inventory.limitations.insert("Spot ink tint transforms exceed the inspection budget; "
                                     "some alternates are not shown.");
    }
    for (auto& [key, use] : inventory.icc_uses) {
        report.icc_based_profiles.push_back(
            {.role = key.first, .profile = std::move(use.profile), .pages = page_list(use.pages)});
    }
    report.color_spaces.assign(inventory.color_spaces.begin(), inventory.color_spaces.end());
    for (auto& [ink_name, spot] : inventory.spots) {
        report.spot_inks.push_back({.name = ink_name,
                                    .kind = std::move(spot.kind),
                                    .pages = page_list(spot.pages),
                                    .alternate = std::move(spot.alternate),
                                    .other_alternates = std::move(spot.other_alternates)});
    }
    for (const auto& [key, pages] : inventory.fonts) {
        report.fonts.push_back({.name = std::get<0>(key),
                                .embedded = std::get<1>(key),
                                .pages = page_list(pages),
                                .subtype = std::get<2>(key)});
    }
    report.images = std::move(inventory.images);
    for (auto& [key, color] : inventory.colors) {
        report.colors.push_back({.label = key.first,
                                 .space = key.second,
                                 .components = std::move(color.components),
                                 .pages = page_list(color.pages)});
    }
    report.spot_paths = std::move(inventory.spot_paths);
    report.color_regions = std::move(inventory.color_regions);
    report.printing_annotations = std::move(inventory.printing_annotations);
    report.transparency.assign(inventory.transparency.begin(), inventory.transparency.end());
    report.actions.assign(inventory.actions.begin(), inventory.actions.end());
    report.inspection_complete = inventory.limitations.empty();
    report.limitations.assign(inventory.limitations.begin(), inventory.limitations.end());
    report.limitations.insert(report.limitations.end(), contract::standing_notes.begin(),
                              contract::standing_notes.end());
}

void inspect_page_content(const PdfDocument& document, ObjectId page_id, PageNumber number,
                          double user_unit, std::string& content, Inventory& inventory) {
    try {
        if (const auto dictionary = document.fetch_dictionary(page_id)) {
            record_page_transparency(*dictionary, number, inventory);
        }
        auto resources = resource_chain(document, page_id);
        record_default_color_spaces(document, resources, number, inventory);
        const PageContent assembled = assemble_page_content(document, page_id, content);
        if (assembled == PageContent::unreadable) {
            inventory.limitations.insert(unreadable_content_message(number));
            return;
        }
        if (assembled == PageContent::damaged) {
            inventory.limitations.insert(undecodable_content_message(number));
        }
        scan_page_content(document, content, resources, number, user_unit, inventory);
    } catch (const std::exception&) {
        // The object model gave up on something deep in this page; what was
        // recorded before stays, and the page is marked incomplete.
        inventory.limitations.insert(unreadable_content_message(number));
    }
}

void inspect_page_annotations(const PdfDocument& document, ObjectId page_id, PageNumber number,
                              Inventory& inventory) {
    try {
        record_printing_annotations(document, page_id, number, inventory);
        record_page_actions(document, page_id, number, inventory);
    } catch (const std::exception&) {
        inventory.limitations.insert("Page " + std::to_string(number) +
                                     " annotations could not be read; printing annotations may "
                                     "be incomplete.");
    }
}

std::expected<DocumentInspection, std::string> inspect_loaded(const std::string& path,
                                                              const PdfDocument& document) {
    DocumentInspection report;
    Inventory inventory;
    std::string content;

    const auto& page_ids = document.page_ids();
    report.pages.reserve(page_ids.size());
    for (std::size_t index = 0; index < page_ids.size(); ++index) {
        const ObjectId page_id = page_ids[index];
        const auto number = static_cast<PageNumber>(index + 1);
        auto info = read_page_info(document, page_id, number);
        if (!info) {
            return std::unexpected(std::string("Page is missing MediaBox"));
        }
        const double user_unit = info->user_unit;
        report.pages.push_back(*info);

        inspect_page_content(document, page_id, number, user_unit, content, inventory);
        inspect_page_annotations(document, page_id, number, inventory);
    }

    report.metadata = document_metadata(document);
    if (const auto claim = report.metadata.xmp_fields.find("pdfxid:GTS_PDFXVersion");
        claim != report.metadata.xmp_fields.end()) {
        report.pdf_x_claim = claim->second;
    } else {
        report.pdf_x_claim = report.metadata.gts_pdfx_version;
    }
    try {
        record_document_actions(document, inventory);
    } catch (const std::exception&) {
        inventory.limitations.insert(
            "The document's actions could not be read; the list of actions may be incomplete.");
    }
    report.encrypted = document.encrypted();
    report.trailer_id = trailer_id(document);
    report.output_intents = output_intents(document);
    report.output_intent = output_intent_summary(report.output_intents);
    take_inventory(inventory, report);
    report.file_name = display_file_name(path);
    report.pdf_version = "PDF " + document.version();
    return report;
}

} // namespace

std::span<const std::string_view> standing_notes() {
    return contract::standing_notes;
}

std::expected<DocumentInspection, std::string> inspect_pdf_file(const std::string& path,
                                                                FinalLink links) {
    try {
        auto document = PdfDocument::load(path, links);
        if (!document) {
            return std::unexpected(document.error());
        }
        return inspect_loaded(path, *document);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("There was not enough memory to inspect this PDF."));
    } catch (const std::exception& error) {
        return std::unexpected(unreadable_pdf_text(error));
    }
}

} // namespace veltrine::inspector
