#include "pdf/pdf_numbers.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <system_error>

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
    // PDF reals have no exponent: "1e5" reads as 1.
    std::size_t end = at;
    bool seen_point = false;
    std::uint64_t mantissa = 0;
    int fraction_digits = 0;
    bool exact = true;
    constexpr std::uint64_t exact_limit = std::uint64_t{1} << 53U;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (c == '.' && !seen_point) {
            seen_point = true;
            continue;
        }
        if (c < '0' || c > '9') {
            break;
        }
        if (exact) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            fraction_digits += seen_point ? 1 : 0;
            exact = mantissa < exact_limit && fraction_digits <= 22;
        }
    }
    double value = 0.0;
    if (exact) {
        // Both operands are exact doubles, so one division rounds correctly,
        // exactly as a full decimal conversion would.
        static constexpr std::array<double, 23> powers_of_ten = {
            1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        value = static_cast<double>(mantissa) /
                powers_of_ten[static_cast<std::size_t>(fraction_digits)];
        return negative ? -value : value;
    }
    const auto digits = text.substr(at, end - at);
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                        std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small to hold gives zero; too large, infinity.
        const auto first_significant = digits.find_first_not_of("0.");
        const auto point = digits.find('.');
        const bool large = first_significant != std::string_view::npos &&
                           (point == std::string_view::npos || first_significant < point);
        value = large ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

} // namespace veltrine::inspector
