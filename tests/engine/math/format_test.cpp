/*
 * Pins the exact text that numbers turn into, for a fixed count of decimals and for a format
 * string with a fallback. Tables pair a value with its whole expected string, so rounding, sign
 * and padding are checked at once. The last test swaps the process-wide locale to show that the
 * text doesn't follow it, then puts the old one back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <string>

#include "engine/math/format.h"

namespace kv {
namespace {

TEST(MathFormat, FixedRoundsExactTiesAwayFromZero) {
    struct Case { double value; int decimals; const char* expected; };
    // 12.25 is stored exactly, so one decimal is a true tie and goes up to 12.3, while 0.15 is
    // stored just below the tie and gives 0.1. A negative count of decimals acts as 0.
    const Case cases[] = {
        {12.25, 1, "12.3"},   {2.5, 0, "3"},        {-2.5, 0, "-3"},      {0.5, 0, "1"},
        {1.5, 0, "2"},        {-0.5, 0, "-1"},      {9.25, 1, "9.3"},     {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"}, {99.5, 0, "100"},     {-99.5, 0, "-100"},   {9.75, 1, "9.8"},
        // Not ties once stored: the exact binary value decides.
        {0.15, 1, "0.1"},     {2.675, 2, "2.67"},   {1.005, 2, "1.00"},   {0.35, 1, "0.3"},
        // Values that arrive from float keep the digits a player typed.
        {10.2f, 1, "10.2"},   {0.1f, 1, "0.1"},     {3.3f, 0, "3"},       {0.045f, 2, "0.05"},
        // Never "-0".
        {-0.04, 1, "0.0"},    {-0.0, 0, "0"},       {-0.4, 0, "0"},       {-0.001, 2, "0.00"},
        // Carries, padding, large values.
        {-9.96, 1, "-10.0"},  {9.999, 2, "10.00"},  {3.0, 2, "3.00"},     {0.0, 1, "0.0"},
        {1234567.0, 0, "1234567"}, {1e21, 0, "1000000000000000000000"},
        {4503599627370495.5, 0, "4503599627370496"}, {1125899906842624.25, 1, "1125899906842624.3"},
        {7.0, -3, "7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
}

TEST(MathFormat, NumberAcceptsFixedFormatsAndFallsBackToShortest) {
    struct Case { double value; const char* format; const char* expected; };
    // A bare F means two decimals. A format that can't be read gives the shortest digits instead:
    // F-1 leaves 0.1 whole, where no decimals would give 0.
    const Case cases[] = {
        {12.25, "F1", "12.3"}, {12.25, "F0", "12"}, {2.5, "F0", "3"}, {1.0 / 3.0, "f3", "0.333"},
        {3.14159, "F", "3.14"}, {7, "F10", "7.0000000000"},
        {0.1, "G", "0.1"}, {12.5, "", "12.5"}, {0.1, "F-1", "0.1"}, {0.1, "F1x", "0.1"},
        {-0.0, "N2", "0"}, {1.0 / 3.0, "X", "0.3333333333333333"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.format), c.expected) << c.value << " as '" << c.format << "'";
    EXPECT_EQ(FormatFixed(std::numeric_limits<double>::quiet_NaN(), 1), "NaN");
    EXPECT_EQ(FormatFixed(-std::numeric_limits<double>::infinity(), 0), "-Infinity");
}

}  // namespace
}  // namespace kv

namespace {

// A locale that writes decimals with a comma, as a player's may.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character has the value 3, meaning groups of three digits; it isn't the digit '3'.
    std::string do_grouping() const override { return "\3"; }
};

TEST(MathFormat, NumbersReadWithAPointWhateverTheLocale) {
    // The locale owns the facet and deletes it with its last user, so the bare new needs no
    // delete.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    EXPECT_EQ(kv::FormatNumber(12.25, "F1"), "12.3");
    EXPECT_EQ(kv::FormatNumber(1234.5, "F1"), "1234.5") << "no thousands separator either";
    EXPECT_EQ(kv::FormatFixed(0.125, 2), "0.13");
    // The global locale outlives the test. The checks above are EXPECT, which carry on after a
    // failure, so this line is still reached.
    std::locale::global(before);
}

}  // namespace
