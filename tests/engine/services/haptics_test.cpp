// Haptics: calls reach the installed backend in order; without one they do nothing.

#include <gtest/gtest.h>

#include "engine/services/haptics.h"

namespace kv {
namespace {

TEST(Haptics, PlaysReachTheRecorderInOrderAndNothingHappensWithoutABackend) {
    Haptics::ResetForTests();
    Haptics::Play(HapticKind::LightImpact);  // no backend: nothing to do, nothing thrown
    auto recorder = std::make_shared<HapticsRecorder>();
    Haptics::SetBackend(recorder);
    Haptics::Play(HapticKind::LightImpact);
    Haptics::Play(HapticKind::HeavyImpact);
    EXPECT_EQ(recorder->played, (std::vector<HapticKind>{HapticKind::LightImpact, HapticKind::HeavyImpact}));
    EXPECT_EQ(Haptics::Backend(), recorder.get());
    Haptics::ResetForTests();
    Haptics::Play(HapticKind::Selection);
    EXPECT_EQ(recorder->played.size(), 2u);
}

}  // namespace
}  // namespace kv
