// A ship's turn abeam, kept for the last two rotations: always the bits a fresh turn gives.

#include <gtest/gtest.h>

#include "engine/math/same_bits.h"
#include "game/ai/turn_memo.h"

namespace GameCore::States {
namespace {

TEST(TurnMemo, GivesTheBitsOfAFreshTurnForBothPosesOfAFlickerAndAfterAThird) {
    // Two rotations a float's step apart and the beam one step of 90 degrees either side, as a settled
    // ship gives them; a third pose from elsewhere; the same pose with another beam and another step.
    const kv::Quat a{0, 0.693359256f, 0, 0.720592082f};
    const kv::Quat b{0, 0.693359315f, 0, 0.720592022f};
    const kv::Quat c = kv::Quat::Euler(0, 200, 0);
    const float step = 7.62939453e-06f;
    struct Ask {
        kv::Quat from;
        float beam, maxDegrees;
    };
    const Ask asks[] = {
        {a, step, 1.5f},  {b, -step, 1.5f}, {a, step, 1.5f},  {b, -step, 1.5f}, {c, 40, 1.5f},
        {a, step, 1.5f},  {b, -step, 1.5f}, {a, -step, 1.5f}, {a, step, 0.75f}, {c, 40, 1.5f},
        {c, 0.5f, 1.5f},  {c, 40, 1.5f},
    };
    TurnMemo memo;
    for (size_t i = 0; i < std::size(asks); ++i) {
        const Ask& k = asks[i];
        const kv::Quat kept = memo.Toward(k.from, k.beam, k.maxDegrees);
        EXPECT_TRUE(kv::SameBits(kept, TurnMemo::Work(k.from, k.beam, k.maxDegrees))) << "ask " << i;
    }
    // The flicker's two turns really differ, so a memo that gave back the other would be caught above.
    EXPECT_FALSE(kv::SameBits(TurnMemo::Work(a, step, 1.5f), TurnMemo::Work(b, -step, 1.5f)));
    EXPECT_FALSE(kv::SameBits(TurnMemo::Work(a, step, 1.5f), TurnMemo::Work(a, -step, 1.5f)));
    EXPECT_FALSE(kv::SameBits(TurnMemo::Work(c, 40, 1.5f), TurnMemo::Work(c, 40, 0.75f)));
}

}  // namespace
}  // namespace GameCore::States
