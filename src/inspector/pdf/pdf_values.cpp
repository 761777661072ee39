#include "pdf/pdf_values.hpp"

#include "text/utf8.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace veltrine::inspector {

double to_single_precision(double value) {
    // Doubles at or beyond the midpoint between the largest float and 2^128
    // round to infinity; converting them directly would be undefined.
    constexpr double overflow_threshold = 0x1.ffffffp127;
    if (std::isnan(value)) {
        return value;
    }
    if (std::fabs(value) >= overflow_threshold) {
        return std::copysign(std::numeric_limits<double>::infinity(), value);
    }
    return static_cast<double>(static_cast<float>(value));
}

double parse_pdf_real(std::string_view text) {
    bool negative = false;
    std::size_t at = 0;
    while (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = negative != (text[at] == '-');
        ++at;
    }
    // Reject exponents: PDF reals have none, and "1e5" reads as 1.
    std::size_t end = at;
    bool seen_point = false;
    while (end < text.size()) {
        const char c = text[end];
        if (c == '.' && !seen_point) {
            seen_point = true;
        } else if (c < '0' || c > '9') {
            break;
        }
        ++end;
    }
    double value = 0.0;
    const auto digits = text.substr(at, end - at);
    if (!digits.empty() && digits != ".") {
        std::from_chars(digits.data(), digits.data() + digits.size(), value,
                        std::chars_format::fixed);
    }
    return negative ? -value : value;
}

std::optional<double> number_value(QPDFObjectHandle object) {
    if (object.isInteger()) {
        return to_single_precision(static_cast<double>(object.getIntValue()));
    }
    if (object.isReal()) {
        return to_single_precision(parse_pdf_real(object.getRealValue()));
    }
    return std::nullopt;
}

std::optional<std::int64_t> integer_value(QPDFObjectHandle object) {
    if (object.isInteger()) {
        return object.getIntValue();
    }
    return std::nullopt;
}

std::optional<std::string> name(QPDFObjectHandle object) {
    if (!object.isName()) {
        return std::nullopt;
    }
    const std::string value = object.getName();
    const std::string_view bytes = value.empty() || value.front() != '/'
                                       ? std::string_view(value)
                                       : std::string_view(value).substr(1);
    return utf8_lossy(bytes);
}

std::optional<QPDFObjectHandle> resolve(QPDFObjectHandle object) {
    // Handles of indirect objects resolve on use; a reference that leads
    // nowhere (a missing or free object) resolves to null.
    if (object.isIndirect() && object.isNull()) {
        return std::nullopt;
    }
    return object;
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
