#include "actions/document_actions.hpp"

#include "annotations/printing_annotations.hpp"
#include "pdf/pdf_values.hpp"

#include <qpdf/QPDFObjectHandle.hh>

#include <vector>

namespace veltrine::inspector {

namespace {

struct Where {
    const char* trigger = "";
    std::optional<PageNumber> page;
};

void record(Inventory& inventory, std::string type, const Where& where) {
    if (inventory.actions.size() >= action_record_limit) {
        inventory.limitations.insert(
            "Actions exceed the 10,000-record inspection limit; some are not listed.");
        return;
    }
    inventory.actions.insert(
        {.type = std::move(type), .trigger = where.trigger, .page = where.page});
}

// One action dictionary and the actions chained after it through /Next (a
// dictionary or an array of them).
void record_action(QPDFObjectHandle action, const Where& where, Inventory& inventory,
                   unsigned depth = 0) {
    if (depth >= action_chain_depth || !action.isDictionary()) {
        return;
    }
    auto kind = dict_value(action, "/S");
    if (auto type = kind ? name(*kind) : std::nullopt) {
        record(inventory, *type, where);
    }
    auto next = dict_value(action, "/Next");
    if (!next) {
        return;
    }
    if (next->isArray()) {
        const int count = next->getArrayNItems();
        for (int index = 0; index < count && index < 64; ++index) {
            if (auto item = resolve(next->getArrayItem(index))) {
                record_action(*item, where, inventory, depth + 1);
            }
        }
    } else {
        record_action(*next, where, inventory, depth + 1);
    }
}

// Every action of an additional-actions dictionary (/AA), whatever event
// triggers it.
void record_additional_actions(QPDFObjectHandle owner, const Where& where, Inventory& inventory) {
    auto events = dict_value(owner, "/AA");
    if (!events || !events->isDictionary()) {
        return;
    }
    for (const auto& key : events->getKeys()) {
        if (auto action = dict_value(*events, key)) {
            record_action(*action, where, inventory);
        }
    }
}

// Whether a name tree holds any entry: its /Names array or any kid.
bool name_tree_has_entries(QPDFObjectHandle tree) {
    if (!tree.isDictionary()) {
        return false;
    }
    auto names = dict_value(tree, "/Names");
    if (names && names->isArray() && names->getArrayNItems() > 0) {
        return true;
    }
    auto kids = dict_value(tree, "/Kids");
    return kids && kids->isArray() && kids->getArrayNItems() > 0;
}

void record_form_fields(QPDFObjectHandle catalog, Inventory& inventory) {
    auto form = dict_value(catalog, "/AcroForm");
    auto fields = form && form->isDictionary() ? dict_value(*form, "/Fields") : std::nullopt;
    if (!fields || !fields->isArray()) {
        return;
    }
    // Depth first, each field with the depth it sits at.
    std::vector<std::pair<QPDFObjectHandle, unsigned>> pending;
    const int count = fields->getArrayNItems();
    for (int index = count - 1; index >= 0; --index) {
        pending.emplace_back(fields->getArrayItem(index), 0);
    }
    std::size_t visited = 0;
    while (!pending.empty() && visited < form_field_limit) {
        auto [item, depth] = pending.back();
        pending.pop_back();
        auto field = resolve(item);
        if (!field || !field->isDictionary()) {
            continue;
        }
        ++visited;
        record_additional_actions(*field, {"form_field_event", std::nullopt}, inventory);
        auto kids = dict_value(*field, "/Kids");
        if (depth + 1 >= form_field_depth || !kids || !kids->isArray()) {
            continue;
        }
        const int kid_count = kids->getArrayNItems();
        for (int index = kid_count - 1; index >= 0; --index) {
            pending.emplace_back(kids->getArrayItem(index), depth + 1);
        }
    }
}

} // namespace

void record_document_actions(const PdfDocument& document, Inventory& inventory) {
    auto catalog = document.trailer_entry("/Root");
    if (!catalog || !catalog->isDictionary()) {
        return;
    }
    if (auto open = dict_value(*catalog, "/OpenAction"); open && open->isDictionary()) {
        record_action(*open, {"open_action", std::nullopt}, inventory);
    }
    record_additional_actions(*catalog, {"document_event", std::nullopt}, inventory);
    auto names = dict_value(*catalog, "/Names");
    const auto scripts =
        names && names->isDictionary() ? dict_value(*names, "/JavaScript") : std::nullopt;
    if (scripts && name_tree_has_entries(*scripts)) {
        record(inventory, "JavaScript", {"document_script", std::nullopt});
    }
    record_form_fields(*catalog, inventory);
}

void record_page_actions(const PdfDocument& document, ObjectId page, PageNumber number,
                         Inventory& inventory) {
    const auto page_dictionary = document.fetch_dictionary(page);
    if (!page_dictionary) {
        return;
    }
    record_additional_actions(*page_dictionary, {"page_event", number}, inventory);
    auto annotations = dict_value(*page_dictionary, "/Annots");
    if (!annotations || !annotations->isArray()) {
        return;
    }
    const int count = annotations->getArrayNItems();
    for (int index = 0; index < count; ++index) {
        // The printing-annotation pass counts the entries of the same array
        // just before; once it has met the limit, so does this pass.
        if (inventory.annotations_examined >= annotation_examine_limit) {
            return;
        }
        auto annotation = resolve(annotations->getArrayItem(index));
        if (!annotation || !annotation->isDictionary()) {
            continue;
        }
        if (auto action = dict_value(*annotation, "/A")) {
            record_action(*action, {"annotation", number}, inventory);
        }
        record_additional_actions(*annotation, {"annotation_event", number}, inventory);
    }
}

} // namespace veltrine::inspector
