// A tutorial hint's clock: hidden until showAfter, shown until hideAfter, in game time, so a start menu
// that holds time at 0 holds the hint's clock too.

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/core/runtime.h"
#include "game/game_flow/game_manager.h"
#include "game/game_flow/menu_panel_manager.h"
#include "game/game_flow/timed_hide.h"
#include "tests/support/test_world.h"

namespace GameCore {
namespace {

TEST(TimedHide, ShowsItsTargetBetweenItsTimesInGameTime) {
    kv::test::TestWorld w(0.1);
    kv::SceneObject& clock = w.Create("Clock");
    kv::SceneObject& hint = w.Create("Hint");
    auto& timer = clock.AddComponent<TimedHide>();
    timer.target = &hint;
    timer.showAfter = 2;
    timer.hideAfter = 5;

    kv::Time::SetTimeScale(0);  // the start menu: nothing runs until the first tap
    w.Step(50);
    EXPECT_FALSE(hint.ActiveSelf()) << "hidden until its time, even while time stands still";
    kv::Time::SetTimeScale(1);
    struct Check {
        double at;
        bool shown;
    };
    const Check checks[] = {{1.5, false}, {2.5, true}, {4.5, true}, {5.5, false}, {9, false}};
    double now = 0;
    for (const Check& c : checks) {
        w.StepSeconds(c.at - now);
        now = c.at;
        EXPECT_EQ(hint.ActiveSelf(), c.shown) << "at " << c.at << " s of game time";
    }

    // Shown from the start when showAfter is 0.
    kv::SceneObject& other = w.Create("Other");
    kv::SceneObject& first = w.Create("First");
    first.SetActive(false);
    auto& now0 = other.AddComponent<TimedHide>();
    now0.target = &first;
    now0.hideAfter = 1;
    w.Step();
    EXPECT_TRUE(first.ActiveSelf());
    w.StepSeconds(1.2);
    EXPECT_FALSE(first.ActiveSelf());
}

TEST(TimedHide, AHintDueAtOnceWaitsForTheStartMenuToGoAndGoesWithTheLevelsEnd) {
    kv::test::TestWorld w(0.1);
    kv::SceneObject& menu = w.Create("StartMenu");
    menu.AddComponent<MenuPanelManager>();
    kv::SceneObject& clock = w.Create("Clock");
    kv::SceneObject& hint = w.Create("Hint");
    auto& timer = clock.AddComponent<TimedHide>();
    timer.target = &hint;
    timer.hideAfter = 3;
    w.Step(5);
    EXPECT_FALSE(hint.ActiveSelf()) << "not over the start menu";
    kv::DestroyNow(menu);
    kv::Time::SetTimeScale(1);
    w.Step(2);
    EXPECT_TRUE(hint.ActiveSelf()) << "shown once the menu has gone";
    GameManager::LevelSuccess();
    EXPECT_FALSE(hint.ActiveSelf()) << "gone with the level's end, before its time";
    GameManager::ResetForTests();
}

}  // namespace
}  // namespace GameCore
