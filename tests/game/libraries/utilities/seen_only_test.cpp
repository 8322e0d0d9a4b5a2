#include "game/libraries/utilities/seen_only.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "game/feedback/billboard.h"
#include "tests/support/drawn_frames.h"
#include "tests/support/test_world.h"

namespace {

TEST(SeenOnly, WhatGoesWhileAsleepIsLetGoAndTheLivingAreStillWoken) {
    // Headless, a level's bars sleep and go each time it is played (a restart, the bot's long runs, the
    // balance report's games): over hundreds of levels nothing that went may stay held, while what
    // still lives is woken by the first frame drawn.
    kv::test::TestWorld w;
    auto& stays = w.Create("Stays").AddComponent<GameCore::Billboard>();
    std::vector<std::weak_ptr<kv::detail::Life>> gone;
    for (int level = 0; level < 200; ++level) {
        std::vector<kv::SceneObject*> bars;
        for (int i = 0; i < 5; ++i) {
            kv::SceneObject& bar = w.Create("Bar");
            gone.push_back(bar.AddComponent<GameCore::Billboard>().Life());
            bars.push_back(&bar);
        }
        w.Step();
        for (kv::SceneObject* bar : bars) kv::Destroy(*bar);
        w.Step();
    }
    auto& seen = w.runtime.GetService<GameCore::SeenOnly>();
    const auto held = std::count_if(gone.begin(), gone.end(), [](const auto& life) { return !life.expired(); });
    EXPECT_LT(held, 100) << "of " << gone.size() << " gone";
    EXPECT_EQ(seen.Sleeping(), 1u) << "only the one still there";
    EXPECT_TRUE(stays.IsAlive());

    std::optional<kv::test::DrawnFrames> drawn(std::in_place, w.runtime);
    w.Step();
    EXPECT_EQ(seen.Sleeping(), 0u) << "woken";
}

}  // namespace
