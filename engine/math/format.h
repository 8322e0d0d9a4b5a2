#pragma once
// Numbers as players read them: fixed-point in the C locale whatever the device's locale.

#include <string>
#include <string_view>

namespace kv {

/// Fixed-point with `decimals` digits (clamped to 0..60), '.' separator, '-' for negatives but never "-0";
/// an exact tie of the double's decimal expansion rounds away from zero (12.25 -> "12.3", 0.15 -> "0.1"
/// because 0.15 is stored just below). NaN and infinities give "NaN", "Infinity", "-Infinity".
std::string FormatFixed(double value, int decimals);

/// "F<n>" or "f<n>" is FormatFixed(value, n) ("F" alone is two decimals); any other format gives the
/// shortest text that reads back as the same double.
std::string FormatNumber(double value, std::string_view format);

}  // namespace kv
