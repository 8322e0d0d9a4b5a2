// The skill button and the pick indicator on the shipped interface and ship, driven by taps: counts,
// the empty state, replacing a held skill, the double tap, and the icon's flash.

#include <gtest/gtest.h>

#include <string>

#include "engine/input/input_system.h"
#include "engine/ui/joystick.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/skills/player_skill_indicator.h"
#include "game/skills/skill_button_controller.h"
#include "tests/game/skills/skill_test_support.h"

namespace skills_test {
namespace {

// Builds the shipped ship and interface in a test scene and plays them with simulated touches,
// reading the result back from the button's image, badge and text. The constructor sets the screen
// size, spawns both, hides the start menu and runs one frame; only then are the button and skill
// user looked up. Pick gives the ship a skill and Press taps the button, each then running 30
// frames unless told otherwise. A frame lasts 0.02 s, so the frame counts in the tests are times
// on the animations and the double-tap window.
class SkillDisplay : public SkillsBench {
protected:
    SkillDisplay() {
        input.SetScreenSize({540, 960});
        ship = &SpawnAt("templates/PlayerShip.template.json", {0, 0, 0});
        kv::Spawn(Template("templates/LevelInterface.template.json"));
        for (auto* ps : kv::Runtime::Current().FindAll<kv::UiImage>()) (void)ps;
        // The start menu covers the screen until the first tap; these tests press the button at once.
        for (auto* o : kv::Runtime::Current().FindAll<kv::UiRect>()) {
            // Done before the first frame, so the menu is already gone when the first touch
            // arrives.
            if (o->Owner().Name() == "StartMenu") o->Owner().SetActive(false);
        }
        w.Step();
        button = kv::FindFirst<SkillButtonController>();
        user = ship->GetComponent<SkillUser>();
    }

    kv::SceneObject& ButtonObject() { return button->Owner(); }
    kv::UiButton& Button() { return *ButtonObject().GetComponent<kv::UiButton>(); }
    // The icon, the badge and the badge's text are found by their place among the children, so
    // reordering them in the interface template breaks these helpers.
    kv::UiImage& Icon() { return *ButtonObject().Child(1).GetComponent<kv::UiImage>(); }
    kv::SceneObject& Badge() { return ButtonObject().Child(2); }
    std::string Count() { return Badge().Child(0).GetComponent<kv::UiText>()->text; }
    kv::Vec2 ButtonCentre() { return ButtonObject().GetComponent<kv::UiRect>()->GetScreenRect().Center(); }

    // Finger down and up fall within one frame, which makes a tap. The default 30 frames are 0.6
    // s; a test that wants a double tap passes a small gap.
    void Press(int gapFrames = 30) {
        input.FeedTouchDown(5, ButtonCentre());
        input.FeedTouchUp(5, ButtonCentre());
        w.Step(gapFrames);  // apart by more than the double-tap window
    }
    void Pick(const char* dataPath) {
        user->PickSkill(Asset<SkillData>(dataPath));
        w.Step(30);  // the pop-in is over
    }

    kv::InputSystem& input = w.runtime.GetService<kv::InputSystem>();
    kv::SceneObject* ship = nullptr;
    SkillButtonController* button = nullptr;
    SkillUser* user = nullptr;
};

constexpr const char* kMissileData = "data/skills/MissileSkill.asset.json";
constexpr const char* kMineData = "data/skills/MineSkill.asset.json";

TEST_F(SkillDisplay, TheButtonCountsDownEachUseAndEmptiesOnTheLast) {
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(Button().Enabled()) << "empty at level start";
    EXPECT_FALSE(Badge().ActiveSelf());
    EXPECT_EQ(Count(), "");
    // Read from the controller, so the test still holds when the empty picture is changed.
    const std::string empty = GetField<std::string>(*button, "emptySkillSprite");

    // Set before the pick, because picking a skill is what fills its count from repeatRate.
    SetField(Asset<SkillBehaviour>("data/skills/Missile.asset.json"), "repeatRate", 3);
    Pick(kMissileData);
    EXPECT_TRUE(Button().Enabled());
    EXPECT_TRUE(Badge().ActiveSelf());
    EXPECT_EQ(Icon().sprite, Asset<SkillData>(kMissileData).Sprite());
    EXPECT_EQ(Count(), "3");
    for (const char* left : {"2", "1"}) {
        Press();  // no enemy in reach: the use still counts
        EXPECT_EQ(Count(), left);
        EXPECT_TRUE(Button().Enabled());
    }
    // The third of three uses: the badge disappears instead of showing 0.
    Press();
    EXPECT_FALSE(Button().Enabled());
    EXPECT_FALSE(Badge().ActiveSelf());
    EXPECT_EQ(Icon().sprite, empty);
    EXPECT_EQ(button->CurrentSkill(), nullptr);
    EXPECT_EQ(Remaining("data/skills/Missile.asset.json"), 0);

    Press();
    // Two taps 2 frames apart, or 0.04 s, at another point of the screen. Along with the press
    // before them they try both ways of using a skill. The count must stay at 0, since a further
    // use would take it to -1.
    input.FeedTouchDown(6, {100, 700});
    input.FeedTouchUp(6, {100, 700});
    w.Step(2);
    input.FeedTouchDown(6, {100, 700});
    input.FeedTouchUp(6, {100, 700});
    w.Step(2);
    EXPECT_EQ(Remaining("data/skills/Missile.asset.json"), 0) << "presses and double taps do nothing when empty";
    EXPECT_EQ(w.log.Count(kv::LogLevel::Error), 0u);
}

TEST_F(SkillDisplay, APickReplacesTheHeldSkillOrRestoresItAndPopsTheButtonInAgain) {
    SetField(Asset<SkillBehaviour>("data/skills/Missile.asset.json"), "repeatRate", 3);
    SetField(Asset<SkillBehaviour>("data/skills/Mine.asset.json"), "repeatRate", 2);
    struct Case {
        const char* what;
        const char* pick;
        const char* count;
    };
    Pick(kMissileData);
    Press();
    EXPECT_EQ(Count(), "2");
    for (const Case& c : {Case{"another skill: its full count, the old uses dropped", kMineData, "2"},
                          Case{"the same skill again: its full count back", kMineData, "2"}}) {
        SCOPED_TRACE(c.what);
        // The count is "2" on entering both rounds, so one more use is spent each time, on the
        // missile and then on the mine. The count is then 1, and seeing "2" after the pick proves
        // that it was refilled.
        if (std::string(c.pick) == kMineData && Count() == "2") Press();  // spend one first
        // Pick is not used here, as its 30 frames would run past the moment when the scale is
        // still 0.
        user->PickSkill(Asset<SkillData>(c.pick));
        EXPECT_EQ(ButtonObject().Place().LocalScale().x, 0) << "the pop-in starts from nothing";
        w.Step(30);
        EXPECT_EQ(ButtonObject().Place().LocalScale().x, 1);
        EXPECT_EQ(Count(), c.count);
        EXPECT_EQ(Icon().sprite, Asset<SkillData>(c.pick).Sprite());
        EXPECT_EQ(button->CurrentSkill(), &Asset<SkillData>(c.pick));
    }
}

TEST_F(SkillDisplay, TwoQuickPressesOnTheButtonUseTheSkillThreeTimesAndNeverSteer) {
    // Five uses leave room to tell the outcomes apart: two presses alone would leave 3, and the
    // double tap takes it to 2.
    SetField(Asset<SkillBehaviour>("data/skills/Missile.asset.json"), "repeatRate", 5);
    Pick(kMissileData);
    // 3 frames are 0.06 s, short enough for the second press to complete a double tap.
    Press(3);
    Press(30);
    EXPECT_EQ(Count(), "2") << "once per press and once for the double tap";
    EXPECT_FALSE(kv::FindFirst<kv::Joystick>()->IsHeld());
    // Held on the button and dragged away: still no steering.
    input.FeedTouchDown(5, ButtonCentre());
    w.Step();
    // The finger started on the button, so it must not take hold of the joystick even far outside
    // it.
    input.FeedTouchMove(5, ButtonCentre() - kv::Vec2{200, 0});
    w.Step();
    EXPECT_FALSE(kv::FindFirst<kv::Joystick>()->IsHeld());
}

TEST_F(SkillDisplay, APickFlashesItsIconOverTheShipAndTwoPicksOverlap) {
    auto* indicator = ship->GetComponentInChildren<PlayerSkillIndicator>();
    ASSERT_NE(indicator, nullptr);
    kv::UiImage& image = *GetField<kv::Ref<kv::UiImage>>(*indicator, "image");
    // The position before any flash. The last check shows that its height was not 1, so reaching 1
    // took a real movement.
    const kv::Vec3 rest = indicator->Place().LocalPosition();
    user->PickSkill(Asset<SkillData>(kMineData));
    w.Step(9);  // 0.18 s: not yet
    EXPECT_EQ(image.color.a, 0);
    // 9 and 26 frames make 35, or 0.7 s: exactly the wait and the fade together.
    w.Step(26);  // 0.2 s wait, then 0.5 s fading in
    EXPECT_EQ(image.sprite, Asset<SkillData>(kMineData).Sprite());
    EXPECT_NEAR(image.color.a, 1, 0.05f);
    user->PickSkill(Asset<SkillData>(kMissileData));  // a second pick while the first flash runs
    // 11 frames are 0.22 s, so the second flash is 0.02 s into its fade. The first had reached
    // almost full strength, so a low value shows that it no longer drives the image.
    w.Step(11);
    EXPECT_EQ(image.sprite, Asset<SkillData>(kMissileData).Sprite());
    EXPECT_LT(image.color.a, 0.5f) << "the second flash starts from transparent";
    w.Step(50);
    EXPECT_NEAR(indicator->Place().LocalPosition().y, 1, 1e-3f) << "floated to its resting place";
    w.Step(100);
    EXPECT_EQ(image.color.a, 0) << "transparent at the end";
    // The image is hidden by its alpha alone and stays enabled.
    EXPECT_TRUE(image.Enabled());
    EXPECT_NE(rest.y, 1);
}

}  // namespace
}  // namespace skills_test
