/*
 * Checks a 32-bit set of layers numbered 0 to 31, including the operators that combine sets and
 * the changes that return a new set.
 */
#include <gtest/gtest.h>

#include "engine/math/layer_bits.h"

namespace kv {
namespace {

TEST(MathLayerBits, LayersMapToBitsAndOutOfRangeIsEmpty) {
    EXPECT_EQ(LayerBits::Of(0).value, 1u);
    EXPECT_EQ(LayerBits::Of(31).value, 0x80000000u);
    // Shifting a 32-bit value by 32 is undefined in C++, so such indexes need an explicit range
    // check.
    EXPECT_TRUE(LayerBits::Of(32).Empty());
    EXPECT_TRUE(LayerBits::Of(-1).Empty());
    EXPECT_FALSE(LayerBits::All().Contains(32));
    EXPECT_TRUE(LayerBits::All().Contains(31));

    const LayerBits set = LayerBits::Of(3).With(8);
    EXPECT_TRUE(set.Contains(3) && set.Contains(8));
    EXPECT_FALSE(set.Contains(4));
    EXPECT_EQ(set, LayerBits::Of(8) | LayerBits::Of(3));
    EXPECT_EQ(set & LayerBits::Of(8), LayerBits::Of(8));
    EXPECT_TRUE((set & LayerBits::Of(9)).Empty());
    EXPECT_EQ(set.Without(3), LayerBits::Of(8));
    EXPECT_TRUE(LayerBits().Empty());
}

}  // namespace
}  // namespace kv
