/*
 * Checks how the colour type unpacks hex values, blends with a clamped factor, multiplies channel
 * by channel and compares with a small tolerance.
 */
#include <gtest/gtest.h>

#include "engine/math/rgba.h"

namespace kv {
namespace {

TEST(MathColor, HexLerpTintAndTolerance) {
    // The top byte is red and the lowest alpha, so 0x80 in second place gives green 128 / 255.
    EXPECT_EQ(Rgba::FromHex(0xFF800040u), Rgba(1, 128 / 255.0f, 0, 64 / 255.0f));
    EXPECT_EQ(Rgba::FromHex(0x000000FFu), Rgba::Black());
    EXPECT_EQ(Rgba::FromHex(0x00000000u), Rgba::Clear());
    EXPECT_EQ(Rgba(), Rgba::White());
    EXPECT_EQ(Rgba::Lerp(Rgba::Black(), Rgba::White(), 0.25f), Rgba(0.25f, 0.25f, 0.25f, 1));
    // A factor of 4 is clamped to 1 and gives the end colour.
    EXPECT_EQ(Rgba::Lerp(Rgba::Red(), Rgba::Blue(), 4), Rgba::Blue());
    EXPECT_EQ(Rgba(0.5f, 1, 1, 0.5f) * Rgba(0.5f, 0.2f, 1, 1), Rgba(0.25f, 0.2f, 1, 0.5f));
    EXPECT_EQ(Rgba::Green() * 0.5f, 0.5f * Rgba::Green());
    EXPECT_EQ(Rgba(0.5f, 0.5f, 0.5f, 1), Rgba(0.50005f, 0.5f, 0.5f, 1));
    EXPECT_NE(Rgba(0.5f, 0.5f, 0.5f, 1), Rgba(0.5002f, 0.5f, 0.5f, 1));
}

}  // namespace
}  // namespace kv
