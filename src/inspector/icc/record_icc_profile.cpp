#include "icc/record_icc_profile.hpp"

#include "icc/icc_profile_parser.hpp"
#include "metadata/pdf_text.hpp"
#include "pdf/pdf_values.hpp"

namespace veltrine::inspector {

namespace {

std::optional<IccProfile> cached_icc_profile(const PdfDocument& document, QPDFObjectHandle object,
                                             Inventory& inventory) {
    const auto id = object_id_of(object);
    if (!id) {
        return icc_profile(document, object);
    }
    if (const auto cached = inventory.icc_cache.find(*id); cached != inventory.icc_cache.end()) {
        return cached->second;
    }
    auto profile = icc_profile(document, object);
    inventory.icc_cache.emplace(*id, profile);
    return profile;
}

std::optional<std::string> entry_text(QPDFObjectHandle dictionary, const std::string& key) {
    auto value = entry(dictionary, key);
    return value ? text(*value) : std::nullopt;
}

} // namespace

std::optional<IccProfile> icc_profile(const PdfDocument& document, PdfObject object) {
    try {
        auto stream = resolve(object);
        if (!stream || !stream->isStream()) {
            return std::nullopt;
        }
        std::string data;
        if (!document.decode_stream(*stream, icc_decoded_limit, data)) {
            return std::nullopt;
        }
        return parse_icc_profile(data);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void record_icc_profile(const PdfDocument& document, PdfObject profile, const std::string& role,
                        PageNumber page, Inventory& inventory) {
    auto parsed = cached_icc_profile(document, profile, inventory);
    if (!parsed) {
        inventory.limitations.insert("Page " + std::to_string(page) + " has a " + role +
                                     " ICC profile that could not be read.");
        return;
    }
    auto key = std::pair{role, parsed->fingerprint};
    auto [use, inserted] = inventory.icc_uses.try_emplace(std::move(key));
    if (inserted) {
        use->second.profile = std::move(*parsed);
    }
    use->second.pages.insert(page);
}

std::optional<OutputIntent> output_intent(const PdfDocument& document, PdfObject element) {
    auto intent = resolve(element);
    if (!intent || !intent->isDictionary()) {
        return std::nullopt;
    }
    OutputIntent result;
    if (auto subtype = entry(*intent, "/S")) {
        result.subtype = name(*subtype);
    }
    result.identifier = entry_text(*intent, "/OutputConditionIdentifier");
    result.condition = entry_text(*intent, "/OutputCondition");
    result.info = entry_text(*intent, "/Info");
    result.registry = entry_text(*intent, "/RegistryName");
    result.embedded_profile = has_entry(*intent, "/DestOutputProfile");
    result.external_profile = has_entry(*intent, "/DestOutputProfileRef");
    if (auto profile = entry(*intent, "/DestOutputProfile")) {
        result.profile = icc_profile(document, *profile);
    }
    return result;
}

std::vector<OutputIntent> output_intents(const PdfDocument& document) {
    std::vector<OutputIntent> intents;
    try {
        auto catalog = document.trailer_entry("/Root");
        if (!catalog || !catalog->isDictionary()) {
            return intents;
        }
        auto list = dict_value(*catalog, "/OutputIntents");
        if (!list || !list->isArray()) {
            return intents;
        }
        for (auto& element : list->getArrayAsVector()) {
            if (auto intent = output_intent(document, element)) {
                intents.push_back(std::move(*intent));
            }
        }
    } catch (const std::exception&) {
        // The intents read before the failure stay.
    }
    return intents;
}

} // namespace veltrine::inspector
