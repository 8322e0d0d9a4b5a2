#include "engine/math/format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kv {

namespace {

// True when value * 10^decimals lies exactly halfway between two integers, i.e. when the value's
// binary expansion ends exactly decimals + 1 places after the point (value = odd * 2^-(decimals + 1)).
bool IsExactTie(double value, int decimals) {
    int exponent = 0;
    const double mantissa = std::frexp(std::fabs(value), &exponent);
    auto bits = static_cast<uint64_t>(std::ldexp(mantissa, 53));
    if (bits == 0) return false;
    int lowest = exponent - 53;
    while ((bits & 1u) == 0) {
        bits >>= 1;
        ++lowest;
    }
    return lowest == -(decimals + 1);
}

std::string NonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

// Drops the sign of a text whose digits are all zero.
void DropNegativeZero(std::string& text) {
    if (text.empty() || text[0] != '-') return;
    for (size_t i = 1; i < text.size(); ++i)
        if (text[i] >= '1' && text[i] <= '9') return;
    text.erase(0, 1);
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
    if (!std::isfinite(value)) return NonFinite(value);
    decimals = decimals < 0 ? 0 : (decimals > 60 ? 60 : decimals);

    // Largest finite double has 309 integer digits; then sign, point and up to 61 decimals.
    char buffer[400];
    std::string text;
    if (IsExactTie(value, decimals)) {
        // One more digit is the exact expansion ending in 5: drop it and carry away from zero by hand,
        // since the library rounds ties to even.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                          decimals + 1);
        text.assign(buffer, result.ptr);
        text.pop_back();
        if (decimals == 0) text.pop_back();  // the point
        size_t i = text.size();
        for (;;) {
            if (i == 0 || text[i - 1] == '-') {
                text.insert(i, 1, '1');
                break;
            }
            --i;
            if (text[i] == '.') continue;
            if (text[i] == '9') {
                text[i] = '0';
                continue;
            }
            ++text[i];
            break;
        }
    } else {
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
        text.assign(buffer, result.ptr);
    }
    DropNegativeZero(text);
    return text;
}

std::string FormatNumber(double value, std::string_view format) {
    if (!format.empty() && (format[0] == 'F' || format[0] == 'f')) {
        const std::string_view digits = format.substr(1);
        if (digits.empty()) return FormatFixed(value, 2);
        int decimals = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), decimals);
        if (error == std::errc() && end == digits.data() + digits.size() && decimals >= 0 && decimals <= 60)
            return FormatFixed(value, decimals);
    }
    if (!std::isfinite(value)) return NonFinite(value);
    if (value == 0) value = 0;  // no "-0"
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace kv
