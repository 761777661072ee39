#include "pdf/pdf_values.hpp"

#include <veltrine/support/utf8.hpp>

#include <cstdint>

namespace veltrine::inspector {

std::optional<double> number_value(QPDFObjectHandle object) {
    if (object.isIndirect()) {
        return std::nullopt;
    }
    if (object.isInteger()) {
        return to_single_precision(static_cast<double>(object.getIntValue()));
    }
    if (object.isReal()) {
        return to_single_precision(parse_pdf_real(object.getRealValue()));
    }
    return std::nullopt;
}

std::optional<std::int64_t> integer_value(QPDFObjectHandle object) {
    if (!object.isIndirect() && object.isInteger()) {
        return object.getIntValue();
    }
    return std::nullopt;
}

std::optional<std::string> name(QPDFObjectHandle object) {
    if (object.isIndirect() || !object.isName()) {
        return std::nullopt;
    }
    const std::string value = object.getName();
    const std::string_view bytes = value.empty() || value.front() != '/'
                                       ? std::string_view(value)
                                       : std::string_view(value).substr(1);
    return utf8_lossy(bytes);
}

std::optional<QPDFObjectHandle> resolve(QPDFObjectHandle object) {
    if (!object.isIndirect()) {
        return object;
    }
    // A reference that leads nowhere (a missing or free object) resolves to
    // null. Scalars come back as direct copies so that they read like values
    // written in place; containers keep their handle, which reads through.
    if (object.isNull()) {
        return std::nullopt;
    }
    if (object.isBool() || object.isInteger() || object.isReal() || object.isName() ||
        object.isString()) {
        return object.shallowCopy();
    }
    return object;
}

bool has_entry(QPDFObjectHandle dictionary, const std::string& key) {
    return entry(dictionary, key).has_value();
}

std::optional<QPDFObjectHandle> entry(QPDFObjectHandle dictionary, const std::string& key) {
    if (!dictionary.isDictionary()) {
        return std::nullopt;
    }
    QPDFObjectHandle value = dictionary.getKey(key);
    if (!value.isIndirect() && value.isNull()) {
        return std::nullopt;
    }
    return value;
}

std::optional<QPDFObjectHandle> dict_value(QPDFObjectHandle dictionary, const std::string& key) {
    if (dictionary.isStream()) {
        dictionary = dictionary.getDict();
    }
    if (!dictionary.isDictionary() || !dictionary.hasKey(key)) {
        return std::nullopt;
    }
    return resolve(dictionary.getKey(key));
}

} // namespace veltrine::inspector
