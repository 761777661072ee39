/*
 * Rebuilds a PDF date piece by piece at fixed offsets, leaving out parts that are missing or not
 * digits. Only digits are checked, not ranges, so D:20241399 becomes 2024-13-99.
 */
#include "metadata/pdf_date.hpp"

namespace veltrine::inspector {

namespace {

bool all_digits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

} // namespace

std::string format_pdf_date(std::string_view text) {
    if (!text.starts_with("D:")) {
        return std::string(text);
    }
    // Characters after "D:" are counted from 1 in the comments below.
    const std::string_view date = text.substr(2);
    // A date needs its full eight digits, so D:2024 comes back unchanged.
    if (date.size() < 8 || !all_digits(date.substr(0, 8))) {
        return std::string(text);
    }
    std::string out;
    out.append(date.substr(0, 4)).append("-").append(date.substr(4, 2)).append("-");
    out.append(date.substr(6, 2));
    // An hour without both minute digits is dropped: D:2024031509 gives 2024-03-15.
    if (date.size() <= 11) {
        return out;
    }
    // Hour and minute are characters 9 to 12, seconds 13 and 14.
    if (all_digits(date.substr(8, 4))) {
        out.append(" ").append(date.substr(8, 2)).append(":").append(date.substr(10, 2));
        if (date.size() < 14) {
            return out;
        }
        if (all_digits(date.substr(12, 2))) {
            out.append(":").append(date.substr(12, 2));
        }
    }
    // The time zone starts at character 15.
    if (date.size() > 16 && (date[14] == '+' || date[14] == '-') &&
        all_digits(date.substr(15, 2))) {
        out.append(" ").append(date.substr(14, 3));
        // Offset 17 holds the apostrophe between hours and minutes and is skipped unchecked;
        // D:20240315093005+01 stops before it and ends in +01.
        if (date.size() >= 20 && all_digits(date.substr(18, 2))) {
            out.append(":").append(date.substr(18, 2));
        }
        return out;
    }
    if (date.size() > 14 && date[14] == 'Z') {
        out.append(" UTC");
    }
    return out;
}

} // namespace veltrine::inspector
