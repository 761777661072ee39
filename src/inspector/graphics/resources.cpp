/*
 * Looks a named resource up by walking the chain in order.
 */
#include "graphics/resources.hpp"

#include "pdf/pdf_values.hpp"

namespace veltrine::inspector {

std::optional<PdfObject> resource(const ResourceChain& chain, const std::string& category,
                                  std::string_view name) {
    const std::string key = "/" + std::string(name);
    for (const auto& dictionary : chain) {
        auto entries = dict_value(dictionary, category);
        // A dictionary without a usable category does not end the search, nor does one whose
        // category lacks the name; the next in the chain is tried, and the first hit wins.
        if (!entries || !entries->isDictionary()) {
            continue;
        }
        if (auto value = dict_value(*entries, key)) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace veltrine::inspector
