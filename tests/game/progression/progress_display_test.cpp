// The progress display: icons fly to the experience bar, which fills and relabels only when they arrive;
// the level labels, the rising level-up label and the bar at the top level.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <memory>

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game/libraries/utilities/screen_point.h"
#include "game/progression/level_text_controller.h"
#include "game/progression/level_up_floating_text.h"
#include "game/progression/player_experience_user.h"
#include "game/progression/xp_bar_controller.h"
#include "game/progression/xp_image.h"
#include "game/progression/xp_tween.h"
#include "tests/game/progression/progression_test_support.h"
#include "tests/support/test_world.h"

namespace GameCore::LevelSystem::test {
namespace {

using QuenlowGames::Utils::ScreenPoint;

/// A player ship at the origin under a camera looking straight down, and the interface of the bar.
class ProgressDisplay : public SaveRecordTest {
protected:
    // Builds the ship and the interface as detached templates, spawns them, and takes one step of
    // 0.05 s so that the components have started before a test begins. The player is spawned
    // before the interface is authored, because the ship's level label needs a reference to the
    // live holder. No record is set here, so the holder starts from the freshly reset one, at
    // level 1.
    ProgressDisplay() : world(0.05) {
        kv::SceneObject& cam = world.Create("Camera");
        cam.Place().SetPosition({0, 20, 0});
        cam.Place().SetRotation(kv::Quat::Euler(90, 0, 0));
        cam.AddComponent<kv::Camera>();
        requirement = MakeRequirement({100, 115, 132});
        auto ship = kv::SceneObject::CreateDetached("Player");
        Author(ship->AddComponent<PlayerExperienceUser>(), "levelRequirement", kv::Ref<LevelRequirement>(requirement.get()));
        player = world.runtime.Spawn(*ship).GetComponent<PlayerExperienceUser>();

        // Held in a member because the pool's objectTemplate field refers to it, so it lasts
        // beyond the constructor, unlike the local hud.
        iconTemplate = kv::SceneObject::CreateDetached("Icon");
        iconTemplate->AddComponent<kv::UiRect>().size = {20, 20};
        XPImage& icon = iconTemplate->AddComponent<XPImage>();

        auto hud = kv::SceneObject::CreateDetached("Hud");
        hud->AddComponent<kv::Canvas>();
        hud->AddComponent<kv::UiRect>();
        kv::SceneObject& bar = hud->CreateChild("Bar");
        barRect = &bar.AddComponent<kv::UiRect>();
        // Anchored to the middle of the screen's top edge and placed 60 below it, well above the
        // ship, so an icon has a distance to fly.
        barRect->anchorMin = barRect->anchorMax = {0.5f, 1};
        barRect->position = {0, -60};
        barRect->size = {300, 20};
        kv::SceneObject& fillObject = bar.CreateChild("Fill");
        fillObject.AddComponent<kv::UiRect>();
        kv::UiImage& fillImage = fillObject.AddComponent<kv::UiImage>();
        fillImage.fillAmount = 0;
        kv::SceneObject& target = bar.CreateChild("Target");
        kv::UiRect& targetRect = target.AddComponent<kv::UiRect>();
        // The icons' destination: the middle of the bar's right end.
        targetRect.anchorMin = targetRect.anchorMax = {1, 0.5f};
        kv::SceneObject& labelObject = bar.CreateChild("Level");
        labelObject.AddComponent<kv::UiRect>();
        kv::UiText& barLabel = labelObject.AddComponent<kv::UiText>();
        XPTween& tween = bar.AddComponent<XPTween>();
        // objectTemplate and initialCount are described by the pool base, and Author looks a field
        // up in the schema of the type it is given, so the base is named explicitly. With two
        // icons, a third quick gain is enough to make the pool reuse one.
        Author<PoolBase<XPImage>>(tween, "objectTemplate", kv::Ref<XPImage>(&icon));
        Author<PoolBase<XPImage>>(tween, "initialCount", 2);
        Author(tween, "xpBarIcon", kv::Ref<kv::UiRect>(&targetRect));
        Author(tween, "xpBar", kv::Ref<kv::UiRect>(barRect));
        auto& controller = bar.AddComponent<UI::XpBarController>();
        Author(controller, "image", kv::Ref<kv::UiImage>(&fillImage));
        Author(controller, "levelText", kv::Ref<kv::UiText>(&barLabel));
        kv::SceneObject& shipLabelObject = hud->CreateChild("ShipLevel");
        shipLabelObject.AddComponent<kv::UiRect>();
        kv::UiText& shipText = shipLabelObject.AddComponent<kv::UiText>();
        auto& levelText = shipLabelObject.AddComponent<UI::LevelTextController>();
        Author(levelText, "tmp", kv::Ref<kv::UiText>(&shipText));
        // Author compares the exact field type, so the player's holder is wrapped as a Ref to the
        // base class; a Ref<PlayerExperienceUser> would make it throw.
        Author(levelText, "experienceUser", kv::Ref<ExperienceUser>(player));
        kv::SceneObject& upObject = hud->CreateChild("LevelUp");
        upObject.SetActive(false);
        upObject.AddComponent<kv::UiRect>();
        kv::UiText& upText = upObject.AddComponent<kv::UiText>();
        // An alpha other than 1 lets the tests tell the authored colour being restored from one
        // merely set to full.
        upText.color = {1, 0.8f, 0, 0.9f};
        auto& rising = hud->AddComponent<LevelUpFloatingText>();
        Author(rising, "levelUpText", kv::Ref<kv::UiText>(&upText));

        // From here on the fixture's pointers have to lead into the spawned copy. barRect pointed
        // into the template until now, and hud is destroyed at the end of the constructor.
        kv::SceneObject& copy = world.runtime.Spawn(*hud);
        kv::SceneObject& barCopy = *copy.FindChild("Bar");
        bar_ = &barCopy;
        barRect = barCopy.GetComponent<kv::UiRect>();
        fill = barCopy.FindChild("Fill")->GetComponent<kv::UiImage>();
        label = barCopy.FindChild("Level")->GetComponent<kv::UiText>();
        target_ = barCopy.FindChild("Target")->GetComponent<kv::UiRect>();
        shipLabel = copy.FindChild("ShipLevel")->GetComponent<kv::UiText>();
        levelUp = copy.FindChild("LevelUp")->GetComponent<kv::UiText>();
        world.Step();
    }
    /// The flying icons (the pool's copies), in ring order.
    std::vector<kv::SceneObject*> Icons() const {
        std::vector<kv::SceneObject*> out;
        // The bar's other children, Fill, Target and Level, have no XPImage and are passed over.
        // Inactive icons are included, so the count is the size of the pool and not the number in
        // flight.
        for (size_t i = 0; i < bar_->ChildCount(); ++i) {
            if (bar_->Child(i).GetComponent<XPImage>()) out.push_back(&bar_->Child(i));
        }
        return out;
    }

    kv::test::TestWorld world;
    std::unique_ptr<LevelRequirement> requirement;
    std::unique_ptr<kv::SceneObject> iconTemplate;
    PlayerExperienceUser* player = nullptr;
    kv::UiRect* barRect = nullptr;
    kv::SceneObject* bar_ = nullptr;
    kv::UiImage* fill = nullptr;
    kv::UiText* label = nullptr;
    kv::UiRect* target_ = nullptr;
    kv::UiText* shipLabel = nullptr;
    kv::UiText* levelUp = nullptr;
};

// The icon is still under way 0.4 s after the gain and has landed by 0.55 s; by 0.95 s the fill
// has settled and the pulse is over. The share is 50 / 115, about 0.43, although level 1 ends at
// 100, so the bar is not full just before the level-up: 99 gives about 0.86.
TEST_F(ProgressDisplay, AnIconFliesFromTheShipAndTheBarFillsOnlyWhenItArrives) {
    EXPECT_EQ(label->text, "1");
    player->Gain(50);
    auto icons = Icons();
    ASSERT_EQ(icons.size(), 2u);
    ASSERT_TRUE(icons[0]->ActiveSelf());
    const kv::Vec2 start = ScreenPoint::Of(*icons[0]->GetComponent<kv::UiRect>());
    EXPECT_NEAR(start.x, 270, 0.5f) << "the ship's place on the screen";
    EXPECT_NEAR(start.y, 480, 0.5f);
    world.StepSeconds(0.4);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0) << "nothing moves before the icon arrives";
    world.StepSeconds(0.15);
    EXPECT_FALSE(icons[0]->ActiveSelf()) << "back in its pool";
    EXPECT_GT(barRect->size.x, 300) << "the bar pulses";
    world.StepSeconds(0.4);
    EXPECT_FLOAT_EQ(fill->fillAmount, 50.0f / 115) << "divided by the entry one past the one that gates level 1";
    EXPECT_FLOAT_EQ(barRect->size.x, 300);
}

TEST_F(ProgressDisplay, ThreeQuickGainsSetTheFillThreeTimesEachToTheShareOnArrival) {
    // Each arrival eases the fill to the share of that moment; the record of them is the test.
    std::vector<float> sharesOnArrival, fillsOnArrival;
    // Works the share out from the player's experience, apart from the controller, and notes the
    // fill as it stood at that arrival.
    bar_->GetComponent<XPTween>()->OnTweenFinished.Subscribe([&] {
        sharesOnArrival.push_back(static_cast<float>(player->Experience()) / 115);
        fillsOnArrival.push_back(fill->fillAmount);
    });
    // 10 + 20 + 30 = 60 stays below the 100 of level 1, so no level-up sets the experience back
    // while the icons fly.
    player->Gain(10);
    world.StepSeconds(0.1);
    player->Gain(20);
    world.StepSeconds(0.1);
    player->Gain(30);  // a third icon in flight: the pool of two hands out the first again
    EXPECT_TRUE(Icons()[0]->ActiveSelf());
    std::vector<float> fills;
    for (int i = 0; i < 72; ++i) {
        world.Step();
        // Steps that leave the fill unchanged add nothing, so the size of fills counts the stages
        // of the easing and not the 72 steps.
        if (fills.empty() || fill->fillAmount != fills.back()) fills.push_back(fill->fillAmount);
    }
    // All three gains were in before the first icon landed, so every arrival sets the same share.
    ASSERT_EQ(sharesOnArrival.size(), 3u) << "one setting of the fill per icon, the reused one's included";
    for (float share : sharesOnArrival) EXPECT_FLOAT_EQ(share, 60.0f / 115);
    EXPECT_EQ(fillsOnArrival[0], 0) << "nothing before the first icon";
    EXPECT_GT(fillsOnArrival[1], 0) << "the first arrival set the fill moving";
    EXPECT_GT(fillsOnArrival[2], fillsOnArrival[1]);
    EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end())) << "the fill only rises toward it";
    EXPECT_GT(fills.size(), 3u) << "eased, not jumped";
    EXPECT_FLOAT_EQ(fill->fillAmount, 60.0f / 115);
}

// OnLevelUp reaches the ship's label and the rising text within Gain, while the bar waits for the
// tween to finish. Counted from the gain, the text is rising at 0.3 s, the bar is relabelled by
// 0.75 s and the text is gone by 1.25 s.
TEST_F(ProgressDisplay, ALevelUpRelabelsTheShipAtOnceAndTheBarWhenItsIconArrives) {
    player->Gain(100);
    EXPECT_EQ(shipLabel->text, "2") << "the ship's label follows OnLevelUp";
    EXPECT_EQ(label->text, "1") << "the bar waits for its icon";
    EXPECT_TRUE(levelUp->Owner().ActiveSelf());
    EXPECT_FLOAT_EQ(levelUp->color.a, 0.9f);
    world.StepSeconds(0.3);
    const float risen = ScreenPoint::Of(*levelUp->Rect()).y;
    // 480 is the height of the ship's place on the screen, where the text starts.
    EXPECT_GT(risen, 480);
    world.StepSeconds(0.45);
    EXPECT_EQ(label->text, "2");
    world.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0) << "the new level starts empty: 0 of 115";
    EXPECT_FALSE(levelUp->Owner().ActiveSelf()) << "risen, faded and switched off";

    player->Gain(115);  // a second level-up shows the label again, fully visible, from the start
    EXPECT_TRUE(levelUp->Owner().ActiveSelf());
    EXPECT_FLOAT_EQ(levelUp->color.a, 0.9f);
    EXPECT_NEAR(ScreenPoint::Of(*levelUp->Rect()).y, 480, 0.5f);
}

// 100 and 115 use up the two level-ups that three entries allow, and the last 40 stays as
// experience. At level 3 the table has no entry one past the current level's to divide by, so the
// bar is filled to 1 instead of showing a share of the 40.
TEST_F(ProgressDisplay, AtTheTopLevelTheBarShowsFull) {
    player->Gain(100);
    player->Gain(115);
    EXPECT_EQ(player->Level(), 3) << "three entries give three levels";
    player->Gain(40);
    // Long enough for the icons to land and for the fill to finish easing.
    world.StepSeconds(1.5);
    EXPECT_EQ(label->text, "3");
    EXPECT_FLOAT_EQ(fill->fillAmount, 1) << "no next requirement: full, never a division past the table";
}

}  // namespace
}  // namespace GameCore::LevelSystem::test
