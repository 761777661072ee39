#include "page_tree.hpp"

#include "pdf/pdf_values.hpp"

#include <set>

namespace veltrine::inspector {

namespace {

// Calls `visit` with each node's dictionary from the page upwards until it
// answers true, the chain breaks, a node repeats or the limit is reached.
template <typename Visit>
void walk_ancestors(const PdfDocument& document, ObjectId page, Visit visit) {
    std::set<ObjectId> visited;
    ObjectId current = page;
    for (int nodes = 0; nodes < ancestor_walk_limit; ++nodes) {
        if (!visited.insert(current).second) {
            return;
        }
        auto dictionary = document.fetch_dictionary(current);
        if (!dictionary) {
            return;
        }
        if (visit(*dictionary)) {
            return;
        }
        const auto parent_entry = entry(*dictionary, "/Parent");
        if (!parent_entry) {
            return;
        }
        const auto parent = object_id_of(*parent_entry);
        if (!parent) {
            return;
        }
        current = *parent;
    }
}

} // namespace

std::optional<PdfObject> inherited(const PdfDocument& document, ObjectId page,
                                   const std::string& key) {
    std::optional<QPDFObjectHandle> found;
    try {
        walk_ancestors(document, page, [&](QPDFObjectHandle node) {
            if (!has_entry(node, key)) {
                return false;
            }
            found = dict_value(node, key);
            return true;
        });
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return found;
}

std::optional<PdfBox> read_box(const PdfDocument& document, ObjectId page, const std::string& key,
                               double user_unit) {
    std::optional<QPDFObjectHandle> value = inherited(document, page, key);
    try {
        if (!value || !value->isArray() || value->getArrayNItems() != 4) {
            return std::nullopt;
        }
        double numbers[4] = {};
        for (int index = 0; index < 4; ++index) {
            auto element = resolve(value->getArrayItem(index));
            const auto number = element ? number_value(*element) : std::nullopt;
            if (!number) {
                return std::nullopt;
            }
            numbers[index] = *number;
        }
        const double left = user_unit * numbers[0];
        const double bottom = user_unit * numbers[1];
        return PdfBox{left, bottom, user_unit * numbers[2] - left, user_unit * numbers[3] - bottom};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<PdfObject> resource_chain(const PdfDocument& document, ObjectId page) {
    std::vector<PdfObject> chain;
    try {
        walk_ancestors(document, page, [&](QPDFObjectHandle node) {
            if (auto resources = dict_value(node, "/Resources");
                resources && resources->isDictionary()) {
                chain.push_back(*resources);
            }
            return false;
        });
    } catch (const std::exception&) {
        // The dictionaries found before the failure still apply.
    }
    return chain;
}

} // namespace veltrine::inspector
