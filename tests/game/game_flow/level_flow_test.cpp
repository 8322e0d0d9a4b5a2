// The game's spine end to end: start-up scene, level sequence, end panels, save file, publishing notices.

#include <gtest/gtest.h>

#include <optional>

#include <filesystem>
#include <limits>

#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/math/format.h"
#include "engine/services/audio.h"
#include "engine/services/persistent_data.h"
#include "engine/services/settings.h"
#include "engine/services/publishing.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/ai/enemy_health.h"
#include "game/combat/player_health.h"
#include "game/economy/economy_manager.h"
#include "game/economy/level_reward_label.h"
#include "game/economy/ui_purchasable.h"
#include "game/game_flow/game_manager.h"
#include "game/game_flow/level_transition.h"
#include "game/game_flow/menu_panel_manager.h"
#include "game/game_flow/roster/enemies_left_label.h"
#include "game/game_flow/pause_menu.h"
#include "game/game_flow/roster/start_menu_info.h"
#include "game/game_session.h"
#include "game/level_system/level_loader.h"
#include "game/level_system/level_manager.h"
#include "game/player/player_input_handler.h"
#include "game/player/player_movement.h"
#include "game/progression/level_requirement.h"
#include "game/progression/player_experience_user.h"
#include "game/progression/ui_upgradable.h"
#include "game/save_system/base64_encryptor.h"
#include "game/save_system/save_manager.h"
#include "game/save_system/saver.h"
#include "tests/support/game_process.h"
#include "tests/support/temp_assets.h"
#include "tests/support/whole_game.h"

namespace GameCore {
namespace {

using QuenlowGames::LevelSystem::LevelManager;
using QuenlowGames::SaveSystem::SavedData;
using QuenlowGames::SaveSystem::SaveManager;
using Notice = kv::RecordingBackend::Entry;

/// Every process-wide part of the game back to its process-start state, with a fresh data folder that
/// outlives a restart of the game.
class SpineTest : public ::testing::Test {
protected:
    // The recorder is attached here as well as in StartGame because a test may call GameManager
    // without ever starting a game and still read the notices, as the one on the order of the
    // level's end events does. The data folder is set before the reset, so the state built from
    // then on belongs to this test.
    SpineTest() {
        kv::PersistentData::SetFolder(data.Path());
        Reset();
        kv::PublishingSdk::Instance().SetBackend(notices);
    }
    // The game goes first, while the data folder still exists and is still the one set, because
    // closing it writes the save. The folder setting is cleared last. The temporary folder itself
    // is a member, so it is removed after this body has run.
    ~SpineTest() override {
        QuitGame();
        Reset();
        kv::PersistentData::SetFolder({});
    }
    static void Reset() { kv::test::ResetGameProcess(); }

    /// The game as a process starts it, on this test's data folder.
    void StartGame(std::filesystem::path assets = {}) {
        // Building into the optional destroys a game it still holds before the new one is made, so
        // two never run side by side. A test that wants to read the file between two runs calls
        // QuitGame itself.
        game.emplace(kv::test::WholeGameOptions{.assets = std::move(assets), .dataFolder = data.Path(), .seed = std::nullopt});
        // Attached again after the game is built, so the notices of this run go to the same
        // recorder. Its entries add up over a restart within one test.
        kv::PublishingSdk::Instance().SetBackend(notices);
        // A plain pointer into the game held by the optional: it is good until QuitGame, and must
        // be fetched anew after each start.
        session = &game->Session();
        session->Start();
    }
    /// The game torn down as a closing window does (the save is written), and the process state reset.
    void QuitGame() {
        // The pointer is dropped before its owner, so a helper used after quitting meets null and
        // not a dead session. Resetting an empty optional does nothing, which lets the destructor
        // call this after a test that never started a game or has already quit it.
        session = nullptr;
        game.reset();
    }

    /// Frames of 1/60 s until the named scene is the loaded one (a few frames of loading screen).
    bool StepUntilScene(const std::string& path, int maxFrames = 600) {
        // The check comes before the frame, so a scene that is already there costs no time. The
        // path alone is not enough: a load still pending would replace the scene under the test.
        // 600 frames are 10 seconds of game time.
        for (int i = 0; i < maxFrames; ++i) {
            if (session->CurrentScenePath() == path && session->Scenes().PendingCount() == 0) return true;
            session->Frame(1.0 / 60.0);
        }
        // The state after the very last frame is not looked at: a scene that arrives in frame 600
        // of 600 counts as not reached.
        return false;
    }

    // Press and release are both fed before one frame, so the whole tap is handled in that frame
    // and its effect can be checked at once. Each tap therefore also moves the game on by 1/60 s,
    // and two taps in a row are one frame apart.
    void Tap(kv::Vec2 at) {
        session->Input().FeedPointerDown(at);
        session->Input().FeedPointerUp(at);
        session->Frame(1.0 / 60.0);
    }

    /// A save of 500 coins, the game started on it and Tutorial1's start menu tapped away.
    [[nodiscard]] bool StartTutorial1With500Coins() {
        // By position: player level 1, experience 0, 500 coins, speed 5, then the three combat
        // figures 10, 1 and 10, health 100, level number 1 and list position 0. The tests on the
        // ship's card expect these same values as text, so a change here must be carried over
        // there.
        SavedData start(1, 0, 500, 5, 10, 1, 10, 100, 1, 0);
        // Written before the game starts, since the game takes its record from the file at
        // start-up.
        QuenlowGames::SaveSystem::Saver::Save(start, (data.Path() / "data.qnl").string());
        StartGame();
        // Reported through the result because a gtest ASSERT can leave a void function only.
        // Callers wrap the call in ASSERT_TRUE, which ends the test itself.
        if (!StepUntilScene("scenes/Tutorial1.scene.json")) return false;
        Tap({270, 480});
        return true;
    }

    /// The shown panel's own button (the shop's purchase buttons share the panel; the start menu's gear
    /// and the pause button are no panel's).
    kv::UiButton* VisibleButton() {
        // Gives the first match, so it is meant for moments with one such button on screen. Null
        // is a useful answer too: after a retry it shows that the end panel is hidden, even though
        // the start menu's gear is visible then.
        for (auto* b : session->Runtime().FindAll<kv::UiButton>()) {
            if (!b->IsActiveAndEnabled() || b->Owner().GetComponent<QuenlowGames::Economy::UIPurchasable>()) continue;
            if (b->Owner().GetComponentInParent<MenuPanelManager>() || b->Owner().GetComponentInParent<PauseMenu>()) continue;
            return b;
        }
        return nullptr;
    }

    /// The active, clickable button on the object of that name; null when none is shown.
    kv::UiButton* Named(const std::string& name) {
        // Tests use a null result as proof that a panel is closed: no "DoneButton" means the
        // settings are shut, no "ResumeButton" means the pause panel is down.
        for (auto* b : session->Runtime().FindAll<kv::UiButton>()) {
            if (b->IsActiveAndEnabled() && b->Owner().Name() == name) return b;
        }
        return nullptr;
    }
    void TapNamed(const std::string& name) {
        // The ASSERT leaves this helper but not the calling test, which carries on after the
        // recorded failure.
        kv::UiButton* b = Named(name);
        ASSERT_NE(b, nullptr) << "no button " << name << " shown";
        // The button is not invoked directly. The tap goes to the middle of its rectangle on the
        // screen and through the input path, so a panel lying over the button would get the press
        // instead.
        Tap(b->Owner().GetComponent<kv::UiRect>()->GetScreenRect().Center());
    }

    /// The text of the shown label on the object of that name; "(not shown)" when none is.
    std::string ShownText(const std::string& object) {
        // The pause panel and the end panel both show labels named "Combat" and "Ship"; skipping
        // hidden ones is what picks the open panel's. The fixed answer for "none" cannot be
        // mistaken for a label that is shown but empty.
        for (auto* t : session->Runtime().FindAll<kv::UiText>()) {
            if (t->Owner().Name() == object && t->IsActiveAndEnabled()) return t->Text();
        }
        return "(not shown)";
    }

    // Reads the file on disk, where SaveManager::Data() gives the record in memory. The two differ
    // until the game writes, so a test that asks whether something was saved has to ask here.
    SavedData FileRecord() {
        return QuenlowGames::SaveSystem::Saver::Load<SavedData>((data.Path() / "data.qnl").string());
    }

    // Declared first and so destroyed last: the game, further down, never outlives the folder it
    // saves to.
    kv::test::TempFolder data;
    // Shared because the publishing service is handed the same recorder more than once while the
    // test goes on reading it.
    std::shared_ptr<kv::RecordingBackend> notices = std::make_shared<kv::RecordingBackend>();
    kv::LogCapture log{true};
    // Optional so that one test can start, close and start the game again on the same data folder.
    std::optional<kv::test::WholeGame> game;
    GameSession* session = nullptr;
};

// The data folder is empty, so this is the path of a new player: start-up scene, first tutorial,
// success panel, second tutorial, with the record checked in memory and on disk along the way.
TEST_F(SpineTest, StartUpReachesTutorialOneWinsAndTheSuccessButtonLoadsTutorialTwo) {
    StartGame();
    EXPECT_EQ(session->CurrentScenePath(), "scenes/Transition.scene.json");
    ASSERT_TRUE(StepUntilScene("scenes/Tutorial1.scene.json"));
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list of messages.
    EXPECT_EQ(log.Count(kv::LogLevel::Error), 0u) << log.Messages(kv::LogLevel::Error).front();

    // A new game: the controller's defaults; the start-up scene's controller wrote them when it went.
    EXPECT_EQ(SaveManager::Data().uiLevelIndex, 1);
    EXPECT_EQ(FileRecord().playerLevel, 1);
    // The loading screen survived and is hidden again.
    auto* loader = session->Runtime().FindFirst<QuenlowGames::LevelSystem::LevelLoader>();
    ASSERT_NE(loader, nullptr);
    EXPECT_FALSE(loader->LoaderCanvas()->ActiveSelf());

    // The game starts once, a frame after the first level scene; the menu holds time until a tap.
    int gameStarts = 0;
    // Subscribed after the level scene is loaded but before the next frame, because the start is
    // raised a frame later. Waiting any frame first would miss it.
    auto id = GameManager::OnGameStart.Subscribe([&] { ++gameStarts; });
    session->Frame(1.0 / 60.0);
    session->Frame(1.0 / 60.0);
    EXPECT_EQ(gameStarts, 1);
    EXPECT_EQ(kv::Time::TimeScale(), 0.0f);
    Tap({270, 480});
    EXPECT_EQ(kv::Time::TimeScale(), 1.0f);
    session->Frame(1.0 / 60.0);

    // Called directly, in place of sinking the enemies. The whole list of notices is compared, so
    // it also shows that the tap on the start menu published nothing.
    GameManager::LevelSuccess();
    EXPECT_EQ(notices->entries, (std::vector<Notice>{{"level_completed", 1}}));
    kv::UiButton* next = VisibleButton();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Owner().Name(), "NextButton");
    Tap(next->Owner().GetComponent<kv::UiRect>()->GetScreenRect().Center());

    ASSERT_TRUE(StepUntilScene("scenes/Tutorial2.scene.json"));
    EXPECT_EQ(SaveManager::Data().uiLevelIndex, 2);
    // The level number counts from 1 and the list position from 0, so one advance turns 1 and 0
    // into 2 and 1.
    EXPECT_EQ(SaveManager::Data().currentLevelIndex, 1);
    SavedData written = FileRecord();  // Tutorial1's controller wrote when its scene went
    EXPECT_EQ(written.uiLevelIndex, 2);
    EXPECT_EQ(written.currentLevelIndex, 1);
    // The second level scene does not start the service or the game again.
    session->Frame(1.0 / 60.0);
    session->Frame(1.0 / 60.0);
    EXPECT_EQ(gameStarts, 1);
    // The event belongs to the class and not to a scene, and the handler holds a reference to a
    // local counter. It has to be taken off before that counter goes out of scope.
    GameManager::OnGameStart.Unsubscribe(id);
}

TEST_F(SpineTest, LoadingBarRisesToAtMostNineTenthsAndTheScreenHidesWhenTheLevelArrives) {
    StartGame();
    auto* loader = session->Runtime().FindFirst<QuenlowGames::LevelSystem::LevelLoader>();
    ASSERT_NE(loader, nullptr);
    float previous = 0, highest = 0;
    int shownFrames = 0;
    bool risesOnly = true;
    // 180 frames are three seconds. The loop does not stop when the level arrives, so the checks
    // also cover the frames after the screen has hidden: a bar set back to zero there would break
    // the rule that it only rises.
    for (int i = 0; i < 180; ++i) {
        session->Frame(1.0 / 60.0);
        float fill = loader->Bar()->FillAmount();
        // The small margin lets rounding in the fill amount pass; a real drop makes the flag false
        // for good.
        risesOnly = risesOnly && fill + 1e-6f >= previous;
        previous = fill;
        highest = std::max(highest, fill);
        if (loader->LoaderCanvas()->ActiveSelf()) {
            ++shownFrames;
            // While the loading screen is up the start-up scene must still be the current one, so
            // the screen has to hide in the same frame in which the level becomes current.
            EXPECT_EQ(session->CurrentScenePath(), "scenes/Transition.scene.json");
        }
    }
    // Without this the check inside the loop could pass by never having run.
    EXPECT_GT(shownFrames, 0);
    EXPECT_TRUE(risesOnly);
    EXPECT_LE(highest, 0.9f + 1e-6f);
    EXPECT_GT(highest, 0.0f);
    EXPECT_EQ(session->CurrentScenePath(), "scenes/Tutorial1.scene.json");
    EXPECT_FALSE(loader->LoaderCanvas()->ActiveSelf());
}

TEST_F(SpineTest, FailureButtonReloadsTheSameLevelAndLeavesTheRecord) {
    StartGame();
    ASSERT_TRUE(StepUntilScene("scenes/Tutorial1.scene.json"));
    Tap({270, 480});
    GameManager::LevelFail();
    kv::UiButton* retry = VisibleButton();
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->Owner().Name(), "RetryButton");
    Tap(retry->Owner().GetComponent<kv::UiRect>()->GetScreenRect().Center());
    // A fixed half second, since the path cannot tell the old scene from the reloaded one: both
    // are Tutorial1.
    for (int i = 0; i < 30; ++i) session->Frame(1.0 / 60.0);
    EXPECT_EQ(session->CurrentScenePath(), "scenes/Tutorial1.scene.json");
    // A retry is not an advance: number and position stay at 1 and 0, and the one notice is that
    // of the failure.
    EXPECT_EQ(SaveManager::Data().uiLevelIndex, 1);
    EXPECT_EQ(SaveManager::Data().currentLevelIndex, 0);
    EXPECT_EQ(notices->entries, (std::vector<Notice>{{"level_failed", 1}}));
    // The panel of the reloaded scene is hidden again.
    EXPECT_EQ(VisibleButton(), nullptr);
}

TEST_F(SpineTest, ALevelThatCannotBeLoadedShowsItsErrorAndTheButtonGoesOnToTheNext) {
    kv::test::TempFolder assets;
    // The game's assets are copied whole and one scene is then overwritten, so the start-up scene
    // and Tutorial2 still load. Without the recursive option the contents of the subfolders, the
    // scenes among them, would be left out.
    std::filesystem::copy(GameSession::DefaultAssetsFolder(), assets.Path(), std::filesystem::copy_options::recursive);
    // The text is well-formed JSON; what fails is the component type, which nothing registers. The
    // panel's message is expected to name that type as well as the file.
    assets.Write("scenes/Tutorial1.scene.json", R"({"objects": [{"name": "Sea", "components": [{"type": "NoSuchPart"}]}]})");
    StartGame(assets.Path());
    // Stepping a fixed number of frames, as the scene to wait for never arrives.
    for (int i = 0; i < 30; ++i) session->Frame(1.0 / 60.0);

    // The start-up scene only, with the panel over it: its message names the file, its button is the one to press.
    EXPECT_EQ(session->CurrentScenePath(), "scenes/Transition.scene.json");
    kv::UiButton* next = VisibleButton();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Owner().Name(), "NextButton");
    EXPECT_EQ(next->Owner().Parent()->Name(), "ErrorPanel");
    auto* message = next->Owner().Parent()->FindChild("Message")->GetComponent<kv::UiText>();
    EXPECT_NE(message->Text().find("scenes/Tutorial1.scene.json"), std::string::npos) << message->Text();
    EXPECT_NE(message->Text().find("NoSuchPart"), std::string::npos) << message->Text();
    EXPECT_TRUE(log.Contains(kv::LogLevel::Error, {"scenes/Tutorial1.scene.json", "NoSuchPart"}));

    Tap(next->Owner().GetComponent<kv::UiRect>()->GetScreenRect().Center());
    ASSERT_TRUE(StepUntilScene("scenes/Tutorial2.scene.json"));
    EXPECT_EQ(SaveManager::Data().uiLevelIndex, 2) << "the next level of the sequence";
    // The button found before the change of scene is still used here, so the error panel has to
    // live on past the start-up scene and be hidden, not destroyed.
    EXPECT_FALSE(next->Owner().Parent()->ActiveSelf()) << "the panel is hidden again";
}

TEST_F(SpineTest, HealthAndSpeedBoughtOnTheEndPanelLastThroughTheNextLevelAndARestart) {
    ASSERT_TRUE(StartTutorial1With500Coins());
    EXPECT_EQ(SaveManager::Data().coins, 500);
    GameManager::LevelSuccess();
    session->Frame(1.0 / 60.0);
    auto* label = session->Runtime().FindFirst<QuenlowGames::Economy::LevelRewardLabel>();
    ASSERT_NE(label, nullptr);
    // Taken from the label and not written as a number, so the sums below hold whatever the level
    // pays.
    const int reward = label->Paid();
    EXPECT_GT(reward, 0) << "the first tutorial earns coins";
    EXPECT_EQ(label->Owner().GetComponent<kv::UiText>()->Text(), "+" + std::to_string(reward));
    EXPECT_EQ(SaveManager::Data().coins, 500 + reward) << "the reward is earned as the panel opens";
    EXPECT_EQ(QuenlowGames::Economy::LevelRewardLabel::RewardOf(*VisibleButton()), 0) << "and never again by the button";
    // Taps the first purchase button of that name and returns, so the failure line is reached only
    // when there is none. A missing button fails the test but does not end it.
    auto buy = [&](const char* name) {
        for (auto* p : session->Runtime().FindAll<QuenlowGames::Economy::UIPurchasable>()) {
            if (p->Owner().Name() == name) return Tap(p->Owner().GetComponent<kv::UiRect>()->GetScreenRect().Center());
        }
        ADD_FAILURE() << "no purchase button " << name;
    };
    buy("Health");
    buy("Speed");
    // What went out is what was there minus what is left: with a reward of 20 and 440 coins left
    // it would be 80. The later checks turn this round, 500 - 80 + 20 = 440.
    const int spent = 500 + reward - SaveManager::Data().coins;
    EXPECT_GT(spent, 0);
    const int health = SaveManager::Data().playerHealth;
    const float speed = SaveManager::Data().playerSpeed;
    EXPECT_GT(health, 100);
    EXPECT_GT(speed, 5.0f);
    Tap(VisibleButton()->Owner().GetComponent<kv::UiRect>()->GetScreenRect().Center());
    ASSERT_TRUE(StepUntilScene("scenes/Tutorial2.scene.json"));

    // Asks the ship and the economy manager in the scene, not the record, so it proves that the
    // bought values were applied and not merely stored. The trace adds to a failure which of the
    // two calls it came from, and the ASSERT inside leaves only the lambda.
    auto expectUpgradesKept = [&](const char* when) {
        SCOPED_TRACE(when);
        session->Frame(1.0 / 60.0);
        auto* hp = session->Runtime().FindFirst<PlayerHealth>();
        ASSERT_NE(hp, nullptr);
        EXPECT_EQ(hp->DamageableData()->MaxHealth(), health);
        EXPECT_EQ(hp->CurrentHealth(), health) << "the ship starts full at the bought maximum";
        EXPECT_FLOAT_EQ(session->Runtime().FindFirst<Movement::PlayerMovement>()->Speed(), speed);
        EXPECT_EQ(session->Runtime().FindFirst<QuenlowGames::Economy::EconomyManager>()->Coins(), 500 - spent + reward);
    };
    expectUpgradesKept("the next level");
    // Closing the game writes the save, so the file can be checked before the second run reads it.
    // The session pointer is null between these two calls.
    QuitGame();
    EXPECT_EQ(FileRecord().coins, 500 - spent + reward);
    StartGame();
    // The restart goes by way of the start-up scene to Tutorial2, not back to the first level,
    // because the position in the sequence was saved too.
    ASSERT_TRUE(StepUntilScene("scenes/Tutorial2.scene.json"));
    expectUpgradesKept("after a restart");
}

TEST_F(SpineTest, ALevelUpAsTheShipSinksOpensTheCardsAboveTheEndPanel) {
    StartGame();
    ASSERT_TRUE(StepUntilScene("scenes/Tutorial1.scene.json"));
    Tap({270, 480});
    auto* xp = session->Runtime().FindFirst<PlayerExperienceUser>();
    ASSERT_NE(xp, nullptr);
    // A new player is at level 1, whose requirement is entry 0 of the list. Gaining exactly that
    // amount is enough for the level-up.
    xp->Gain(xp->GetLevelRequirement()->ExperienceRequired().at(0));
    // No frame runs between the gain and the failure, so both panels are asked for at the same
    // moment.
    GameManager::LevelFail();
    for (int i = 0; i < 40; ++i) session->Frame(1.0 / 60.0);
    // Whichever active card comes last in the search is kept, as any of them will do. Null means
    // that the cards did not open.
    UIUpgradable* card = nullptr;
    for (auto* c : session->Runtime().FindAll<UIUpgradable>()) {
        if (c->IsActiveAndEnabled()) card = c;
    }
    ASSERT_NE(card, nullptr) << "the panel opened over the failure panel";
    EXPECT_FLOAT_EQ(kv::Time::TimeScale(), 0);
    const kv::Vec2 at = card->Owner().GetComponent<kv::UiRect>()->GetScreenRect().Center();
    Tap(at);
    EXPECT_FLOAT_EQ(kv::Time::TimeScale(), 1) << "the tap reached the card, not the panel below";
    EXPECT_NE(VisibleButton(), nullptr) << "the failure panel's button is there once the card is taken";
}

TEST_F(SpineTest, ThePauseButtonFreezesTheGameAndResumeGivesBackTheTimeScaleItFound) {
    StartGame();
    ASSERT_TRUE(StepUntilScene("scenes/Tutorial1.scene.json"));
    EXPECT_EQ(Named("PauseButton"), nullptr) << "no pause button over the start menu";
    Tap({270, 480});
    session->Frame(1.0 / 60.0);
    auto* pause = session->Runtime().FindFirst<PauseMenu>();
    ASSERT_NE(pause, nullptr);
    ASSERT_NE(Named("PauseButton"), nullptr) << "shown during play";

    TapNamed("PauseButton");
    EXPECT_TRUE(pause->IsPaused());
    EXPECT_FLOAT_EQ(kv::Time::TimeScale(), 0);
    EXPECT_TRUE(kv::Audio::MusicDucked());
    EXPECT_NE(Named("ResumeButton"), nullptr) << "the pause panel is up";
    EXPECT_EQ(Named("PauseButton"), nullptr);
    auto* ship = session->Runtime().FindFirst<Movement::PlayerMovement>();
    // A copy of the position, compared exactly afterwards: a ship that does not move must not
    // differ by even a rounding error.
    const kv::Vec3 at = ship->Place().Position();
    // Each frame still brings 1/60 s of real time; it is the time scale of 0 that has to keep the
    // ship in place.
    for (int i = 0; i < 30; ++i) session->Frame(1.0 / 60.0);
    EXPECT_EQ(ship->Place().Position(), at) << "nothing sails while paused";
    int doubleTaps = 0;
    // Subscribed while paused, after the press on the pause button, so the count begins with the
    // press on resume.
    session->Runtime().FindFirst<PlayerInputHandler>()->OnDoubleClicked.Subscribe([&] { ++doubleTaps; });
    TapNamed("ResumeButton");
    EXPECT_FALSE(pause->IsPaused());
    EXPECT_FLOAT_EQ(kv::Time::TimeScale(), 1);
    EXPECT_FALSE(kv::Audio::MusicDucked());
    EXPECT_EQ(Named("ResumeButton"), nullptr);
    Tap({270, 300});  // on the sea, at once: the pause and the resume were no first tap
    EXPECT_EQ(doubleTaps, 0);
    Tap({270, 300});
    EXPECT_EQ(doubleTaps, 1) << "two taps on the sea still are one";

    // Over the upgrade cards, whose own freeze a resume must not undo.
    auto* xp = session->Runtime().FindFirst<PlayerExperienceUser>();
    // The player is still at level 1 here, so entry 0 is again the full requirement. The cards
    // need some frames to open and freeze the game.
    xp->Gain(xp->GetLevelRequirement()->ExperienceRequired().at(0));
    for (int i = 0; i < 40; ++i) session->Frame(1.0 / 60.0);
    ASSERT_FLOAT_EQ(kv::Time::TimeScale(), 0) << "the cards are up";
    TapNamed("PauseButton");
    EXPECT_TRUE(pause->IsPaused());
    TapNamed("ResumeButton");
    // The pause has to put back the scale it found, here 0. Setting it to 1 would let the game run
    // on behind the open cards until one is taken.
    EXPECT_FLOAT_EQ(kv::Time::TimeScale(), 0) << "the cards still hold the game";
    UIUpgradable* card = nullptr;
    for (auto* c : session->Runtime().FindAll<UIUpgradable>()) {
        if (c->IsActiveAndEnabled()) card = c;
    }
    ASSERT_NE(card, nullptr);
    Tap(card->Owner().GetComponent<kv::UiRect>()->GetScreenRect().Center());
    EXPECT_FLOAT_EQ(kv::Time::TimeScale(), 1);

    // Escape and a lost focus, as the desktop reports them.
    EXPECT_TRUE(PauseMenu::TogglePauseFromPlatform());
    EXPECT_TRUE(pause->IsPaused());
    EXPECT_FALSE(PauseMenu::PauseFromPlatform()) << "already paused";
    TapNamed("SettingsButton");
    ASSERT_NE(Named("DoneButton"), nullptr);
    EXPECT_TRUE(PauseMenu::TogglePauseFromPlatform());
    EXPECT_EQ(Named("DoneButton"), nullptr) << "Escape shuts the settings first";
    EXPECT_TRUE(pause->IsPaused()) << "and leaves the game paused under them";
    EXPECT_TRUE(PauseMenu::TogglePauseFromPlatform());
    EXPECT_FALSE(pause->IsPaused()) << "Escape again resumes";
    EXPECT_TRUE(PauseMenu::PauseFromPlatform());
    EXPECT_TRUE(pause->IsPaused());
    // The level ends while the pause is still on, so the end panel has to take over from the pause
    // panel and not open beneath it.
    GameManager::LevelSuccess();
    session->Frame(1.0 / 60.0);
    EXPECT_FALSE(pause->IsPaused()) << "the end of the level closes the pause";
    EXPECT_FALSE(PauseMenu::TogglePauseFromPlatform()) << "nothing to pause over an end panel";
    EXPECT_EQ(Named("PauseButton"), nullptr);
}

TEST_F(SpineTest, RestartLevelOnThePausePanelPlaysTheLevelAgainFromItsStartMenu) {
    StartGame();
    ASSERT_TRUE(StepUntilScene("scenes/Tutorial1.scene.json"));
    Tap({270, 480});
    session->Frame(1.0 / 60.0);
    TapNamed("PauseButton");
    TapNamed("RestartButton");
    // As with a retry, the scene keeps its path, so a number of frames is stepped instead of
    // waiting for a name.
    for (int i = 0; i < 30; ++i) session->Frame(1.0 / 60.0);
    EXPECT_EQ(session->CurrentScenePath(), "scenes/Tutorial1.scene.json");
    EXPECT_EQ(SaveManager::Data().uiLevelIndex, 1);
    EXPECT_FALSE(kv::Audio::MusicDucked());
    // A MenuPanelManager in the scene is the sign that the start menu is up; a frame after the tap
    // that starts the level there is none.
    ASSERT_NE(session->Runtime().FindFirst<MenuPanelManager>(), nullptr) << "the level begins again at its start menu";
    EXPECT_FLOAT_EQ(kv::Time::TimeScale(), 0);
    Tap({270, 480});
    EXPECT_FLOAT_EQ(kv::Time::TimeScale(), 1);
}

TEST_F(SpineTest, TheStartMenusGearOpensTheSettingsWithoutStartingTheLevel) {
    StartGame();
    ASSERT_TRUE(StepUntilScene("scenes/Tutorial1.scene.json"));
    session->Frame(1.0 / 60.0);
    TapNamed("Gear");
    EXPECT_NE(session->Runtime().FindFirst<MenuPanelManager>(), nullptr) << "the gear is not the first touch";
    EXPECT_FLOAT_EQ(kv::Time::TimeScale(), 0);
    ASSERT_NE(Named("DoneButton"), nullptr) << "the settings are open";
    // The pair holds copies of the button's colour and its label's colour, so a look taken before
    // a press can be compared with one taken after it. The button must be on screen, as the result
    // of Named is not checked.
    auto looks = [&](const char* name) {
        return std::pair{Named(name)->Owner().GetComponent<kv::UiImage>()->color,
                         Named(name)->Owner().GetComponentInChildren<kv::UiText>()->color};
    };
    const auto on = looks("Music");
    TapNamed("Music");
    EXPECT_FALSE(kv::Settings::Current().music);
    // Read back from disk with the panel still open: the switch has to save at the press, not when
    // the settings close.
    EXPECT_EQ(kv::Settings::Parse(kv::PersistentData::ReadWholeFile(data.Path() / "settings.json")).music, false);
    EXPECT_NE(looks("Music").first, on.first) << "a switch that is off looks it, not only says it";
    EXPECT_NE(looks("Music").second, on.second);
    // Sound was not touched, so it must still have the look that Music had while on; the two
    // switches share the same colours.
    EXPECT_EQ(looks("Sound"), on);
    TapNamed("Music");
    EXPECT_EQ(looks("Music"), on);
    // The third press leaves music off: off, on, off.
    TapNamed("Music");
    Tap({270, 300});  // the panel's background, between its buttons
    TapNamed("DoneButton");
    EXPECT_EQ(Named("DoneButton"), nullptr);
    EXPECT_NE(session->Runtime().FindFirst<MenuPanelManager>(), nullptr) << "nor were the presses on the panel";
    Tap({270, 480});
    session->Frame(1.0 / 60.0);
    EXPECT_EQ(session->Runtime().FindFirst<MenuPanelManager>(), nullptr);
    EXPECT_FLOAT_EQ(kv::Time::TimeScale(), 1);
    // The settings are shared by the whole process, so they are put back here; the next test would
    // otherwise begin with music off.
    kv::Settings::ResetForTests();
}

// The clock stands still under these panels, so any two presses on them fell within the double tap's
// window: switching the settings back and forth used up the skill.
TEST_F(SpineTest, PressesOnTheSettingsThePausePanelAndTheGearAreNoDoubleTap) {
    StartGame();
    ASSERT_TRUE(StepUntilScene("scenes/Tutorial1.scene.json"));
    session->Frame(1.0 / 60.0);
    int doubleTaps = 0;
    session->Runtime().FindFirst<PlayerInputHandler>()->OnDoubleClicked.Subscribe([&] { ++doubleTaps; });
    TapNamed("Gear");
    // Each switch is pressed twice in a row at the same spot, the pattern closest to a double tap,
    // and ends in the state it began in.
    for (const char* name : {"Sound", "Sound", "Music", "Music"}) TapNamed(name);
    TapNamed("DoneButton");
    TapNamed("Gear");
    TapNamed("DoneButton");
    EXPECT_EQ(doubleTaps, 0) << "over the start menu";
    Tap({270, 480});
    session->Frame(1.0 / 60.0);
    TapNamed("PauseButton");
    Tap({270, 860});  // the pause panel's background
    TapNamed("SettingsButton");
    for (const char* name : {"Vibration", "Vibration", "Sound", "Sound"}) TapNamed(name);
    TapNamed("DoneButton");
    TapNamed("ResumeButton");
    EXPECT_EQ(doubleTaps, 0) << "while paused";
    // The counter has to be seen working, or the zeros above would prove nothing. Exactly 1 also
    // shows that neither the resume press nor the presses before it were left over as a first tap.
    Tap({270, 300});
    Tap({270, 300});
    EXPECT_EQ(doubleTaps, 1) << "two taps on the sea still are one";
    kv::Settings::ResetForTests();
}

TEST_F(SpineTest, TheStartMenuTellsWhereThePlayerIsAndPlayCountsTheEnemiesLeft) {
    // The second tutorial: two ships, so one can sink with the level still on.
    QuenlowGames::SaveSystem::Saver::Save(SavedData(1, 0, 0, 5, 10, 1, 10, 100, 2, 1), (data.Path() / "data.qnl").string());
    StartGame();
    ASSERT_TRUE(StepUntilScene("scenes/Tutorial2.scene.json"));
    session->Frame(1.0 / 60.0);
    // Counted in the scene, so the expected lines follow the level if its number of ships changes.
    const int enemies = static_cast<int>(session->Runtime().FindAll<EnemyHealth>().size());
    ASSERT_GT(enemies, 0);
    EXPECT_EQ(ShownText("GameTitle"), "Korvessa");
    EXPECT_EQ(ShownText("Title"), "Level 2");
    EXPECT_EQ(ShownText("Enemies"), StartMenuInfo::EnemiesLine(enemies));
    // The menu says it all: the level's own label, the count and the markers wait for play.
    const kv::SceneObject* hud = session->Runtime().FindFirst<PauseMenu>()->Owner().Parent()->FindChild("Hud");
    ASSERT_NE(hud, nullptr);
    for (const char* during : {"LevelLabel", "EnemiesLeft", "Markers"}) {
        ASSERT_NE(hud->FindChild(during), nullptr) << during;
        EXPECT_FALSE(hud->FindChild(during)->ActiveInHierarchy()) << during << " under the start menu";
    }
    Tap({270, 480});
    session->Frame(1.0 / 60.0);
    EXPECT_EQ(ShownText("EnemiesLeft"), EnemiesLeftLabel::Line(enemies));
    // Far more damage than the ship has health, so one hit sinks it. The frames after it give the
    // label time to catch up.
    session->Runtime().FindAll<EnemyHealth>().front()->TakeDamage(1e6f);
    for (int i = 0; i < 3; ++i) session->Frame(1.0 / 60.0);
    EXPECT_EQ(ShownText("EnemiesLeft"), EnemiesLeftLabel::Line(enemies - 1));
    GameManager::LevelSuccess();
    session->Frame(1.0 / 60.0);
    for (const char* during : {"LevelLabel", "EnemiesLeft", "Markers"}) {
        EXPECT_FALSE(hud->FindChild(during)->ActiveInHierarchy()) << during << " behind the end panel";
    }
    EXPECT_EQ(StartMenuInfo::EnemiesLine(1), "1 enemy ship");
    EXPECT_EQ(EnemiesLeftLabel::Line(1), "1 enemy left");
    EXPECT_EQ(EnemiesLeftLabel::Line(0), "0 enemies left");
}

TEST_F(SpineTest, TheShipsCardShowsTheShipsFiguresAndWhatTheShopBought) {
    ASSERT_TRUE(StartTutorial1With500Coins());
    session->Frame(1.0 / 60.0);
    TapNamed("PauseButton");
    // These figures come straight from the save written at the start: 10, 1 and 10 for combat, 100
    // and 5 for the ship.
    EXPECT_EQ(ShownText("Combat"), "Damage 10.0   Fire rate 1.0/s   Critical 10 %");
    EXPECT_EQ(ShownText("Ship"), "Health 100   Speed 5.0");
    EXPECT_EQ(ShownText("Bought"), "(not shown)") << "no shop on the pause panel";
    TapNamed("ResumeButton");
    GameManager::LevelSuccess();
    session->Frame(1.0 / 60.0);
    EXPECT_EQ(ShownText("Bought"), "Nothing bought here yet");
    // The name stands twice on purpose: two purchases, each worth 25, take the hull from 100 to
    // 150, and the card has to count them as "x2".
    for (const char* name : {"Health", "Health"}) {
        for (auto* p : session->Runtime().FindAll<QuenlowGames::Economy::UIPurchasable>()) {
            if (p->Owner().Name() == name) Tap(p->Owner().GetComponent<kv::UiRect>()->GetScreenRect().Center());
        }
    }
    EXPECT_EQ(ShownText("Ship"), "Health 150   Speed 5.0") << "two hulls of +25";
    EXPECT_EQ(ShownText("Bought"), "Bought: hull x2");
}

// The sunk ship is gone from the scene a few seconds after the failure panel opens; the card read zeros
// from then on, and sails bought there were paid for and never fitted.
TEST_F(SpineTest, AfterTheShipHasSunkTheCardAndTheShopKeepToTheSavedShip) {
    ASSERT_TRUE(StartTutorial1With500Coins());
    session->Frame(1.0 / 60.0);
    session->Runtime().FindFirst<PlayerHealth>()->TakeDamage(1e6f);
    // Waits up to six seconds for the sunk ship to be removed and stops as soon as it is gone. The
    // ASSERT below then makes sure that the rest really runs without a ship.
    for (int i = 0; i < 6 * 60 && session->Runtime().FindFirst<Movement::PlayerMovement>(); ++i) session->Frame(1.0 / 60.0);
    ASSERT_EQ(session->Runtime().FindFirst<Movement::PlayerMovement>(), nullptr) << "the ship has sunk and gone";
    EXPECT_EQ(ShownText("Combat"), "Damage 10.0   Fire rate 1.0/s   Critical 10 %");
    EXPECT_EQ(ShownText("Ship"), "Health 100   Speed 5.0");
    for (const char* name : {"Speed", "Health"}) {
        for (auto* p : session->Runtime().FindAll<QuenlowGames::Economy::UIPurchasable>()) {
            if (p->Owner().Name() == name) Tap(p->Owner().GetComponent<kv::UiRect>()->GetScreenRect().Center());
        }
    }
    EXPECT_LT(SaveManager::Data().coins, 500);
    EXPECT_GT(SaveManager::Data().playerSpeed, 5.0f) << "the sails bought are kept";
    EXPECT_EQ(SaveManager::Data().playerHealth, 125);
    // The expected text is made from the record with one decimal, so it fits whatever speed the
    // purchase adds; a speed of 5 would read "5.0".
    EXPECT_EQ(ShownText("Ship"), "Health 125   Speed " + kv::FormatNumber(SaveManager::Data().playerSpeed, "F1"));
    EXPECT_EQ(ShownText("Bought"), "Bought: hull x1, sails x1");
    EXPECT_FALSE(log.Contains(kv::LogLevel::Error, {""})) << "nothing failed";
}

TEST_F(SpineTest, TheExperienceBarShowsTheSavedShareFromTheFirstFrame) {
    // Level 2 with 66 of the 132 the next level needs: half the bar, before any tap starts the level.
    SavedData start(2, 66, 0, 5, 10, 1, 10, 100, 1, 0);
    QuenlowGames::SaveSystem::Saver::Save(start, (data.Path() / "data.qnl").string());
    StartGame();
    ASSERT_TRUE(StepUntilScene("scenes/Tutorial1.scene.json"));
    session->Frame(1.0 / 60.0);
    ASSERT_FLOAT_EQ(kv::Time::TimeScale(), 0) << "the start menu holds the game";
    kv::UiImage* fill = nullptr;
    for (auto* image : session->Runtime().FindAll<kv::UiImage>()) {
        // The parent is checked too, since "Fill" alone may name the bar of something else. An
        // object at the top of the scene has no parent, so that is tested before its name is read.
        if (image->Owner().Name() == "Fill" && image->Owner().Parent() && image->Owner().Parent()->Name() == "XpBar") fill = image;
    }
    ASSERT_NE(fill, nullptr);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.5f);
}

TEST_F(SpineTest, LevelOverRunsBeforeTheOutcomeWithLevelPlayingAlreadyFalse) {
    std::vector<std::string> order;
    // The sign records the flag at the moment of the call: "+" while the level counts as playing,
    // "-" once it does not.
    auto a = GameManager::OnLevelOver.Subscribe([&] { order.push_back(GameManager::IsLevelPlaying() ? "over+" : "over-"); });
    auto b = GameManager::OnLevelSuccess.Subscribe([&] { order.push_back(GameManager::IsLevelPlaying() ? "won+" : "won-"); });
    // As in the game, no level start: the flag reads false in both.
    GameManager::LevelSuccess();
    EXPECT_EQ(order, (std::vector<std::string>{"over-", "won-"}));
    // After a level start, OnLevelOver runs before the flag drops; the outcome sees it down.
    order.clear();
    GameManager::LevelStart();
    EXPECT_TRUE(GameManager::IsLevelPlaying());
    // With the flag up, the success gives "over+" and then "won-", the flag having dropped in
    // between. The failure after it adds "over-" alone, as nothing here listens for the failed
    // outcome.
    GameManager::LevelSuccess();
    GameManager::LevelFail();  // both in one level: each runs in full
    EXPECT_EQ(order, (std::vector<std::string>{"over+", "won-", "over-"}));
    // Includes the notice of the first success at the top, since the order list was cleared but
    // the recorder was not. The level number is 0 in all four because no game was started.
    EXPECT_EQ(notices->entries, (std::vector<Notice>{{"level_completed", 0}, {"level_started", 0},
                                                     {"level_completed", 0}, {"level_failed", 0}}));
    // Both handlers refer to the local list, so they must be off the events before it goes.
    GameManager::OnLevelOver.Unsubscribe(a);
    GameManager::OnLevelSuccess.Unsubscribe(b);
}

/// A build list of empty scenes, as in the level sequence's worked example.
class SequenceTest : public SpineTest {
protected:
    // The place of a name in the list is the build index of its scene. Index 0 gets the working
    // start-up scene and the others are empty, so the sequence can be followed by index alone. Two
    // names a and b give {"scenes": ["a", "b"]}.
    void WriteAssets(const std::vector<std::string>& scenes) {
        std::string list = "{\"scenes\": [";
        for (size_t i = 0; i < scenes.size(); ++i) {
            list += (i ? ", \"" : "\"") + scenes[i] + "\"";
            assets.Write(scenes[i], i == 0 ? kStartUp : "{\"objects\": []}");
        }
        assets.Write("build_list.json", list + "]}");
    }
    // Has to be called before StartGame, which reads the file. The other values are those of a
    // plain new player without coins.
    void WriteSave(int uiLevelIndex, int currentLevelIndex) {
        SavedData d(1, 0, 0, 5, 10, 1, 10, 100, uiLevelIndex, currentLevelIndex);
        QuenlowGames::SaveSystem::Saver::Save(d, (data.Path() / "data.qnl").string());
    }
    // Ten frames let a requested load finish; the scene loaded last is then the level being
    // played.
    int LoadedIndex() {
        for (int i = 0; i < 10; ++i) session->Frame(1.0 / 60.0);
        return session->Runtime().Scenes().back()->BuildIndex();
    }
    // Returns one entry more than the advances, the first being the level the game started on. The
    // advance is called directly, as empty scenes have no end panel to press, and the loader is
    // the one from the start-up scene, which lives on.
    std::vector<int> PlayAdvances(int advances) {
        std::vector<int> played{LoadedIndex()};
        for (int i = 0; i < advances; ++i) {
            LevelManager::LoadNextLevel(kv::FindFirst<QuenlowGames::LevelSystem::LevelLoader>());
            played.push_back(LoadedIndex());
        }
        return played;
    }

    // The least a start-up scene needs for these tests: a controller that supplies the record,
    // with 1 as the first level number, and the loader that brings in the levels.
    static constexpr const char* kStartUp = R"({"objects": [
        {"name": "Save", "components": [{"type": "SaveController", "fields": {"saveDefaults": {"uiLevelIndex": 1}}}]},
        {"name": "Loader", "components": [{"type": "LevelLoader"}]}]})";
    kv::test::TempFolder assets;
};

TEST_F(SequenceTest, WorkedExampleOverSevenAdvances) {
    WriteAssets({"scenes/Transition.scene.json", "scenes/Tutorial1.scene.json", "scenes/Tutorial2.scene.json",
                 "scenes/A.scene.json", "scenes/B.scene.json", "scenes/C.scene.json"});
    StartGame(assets.Path());
    EXPECT_EQ(LevelManager::PlayableSceneIndexes(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(LevelManager::TutorialSceneIndexes(), (std::vector<int>{1, 2}));
    // Positions 0 and 1 of {1, 2, 3, 4, 5} give the tutorials 1 and 2. They then leave the list
    // while the position goes on to 2, which in {3, 4, 5} is scene 5. The next advance wraps to 0,
    // so 3, 4, 5, 3, 4 follow.
    EXPECT_EQ(PlayAdvances(7), (std::vector<int>{1, 2, 5, 3, 4, 5, 3, 4}));
    // The level number does not wrap with the position: it starts at 1 and seven advances make it
    // 8.
    EXPECT_EQ(LevelManager::UILevelIndex(), 8);
    EXPECT_EQ(LevelManager::PlayableSceneIndexes(), (std::vector<int>{3, 4, 5}));
}

TEST_F(SequenceTest, LaterRunResumesTheLevelItWasOn) {
    WriteAssets({"scenes/Transition.scene.json", "scenes/Tutorial1.scene.json", "scenes/Tutorial2.scene.json",
                 "scenes/A.scene.json", "scenes/B.scene.json", "scenes/C.scene.json"});
    WriteSave(6, 2);  // number 6 was played at position 2 of the list without tutorials: scene 5
    StartGame(assets.Path());
    // Position 2 is the last of {3, 4, 5}, so the one advance wraps to scene 3. Were the tutorials
    // still in the list of the new run, position 2 would be scene 3 from the start.
    EXPECT_EQ(PlayAdvances(1), (std::vector<int>{5, 3}));
}

TEST_F(SequenceTest, NoTutorialsLoopFromTheFirstAndAnAdvanceAtTheEndWraps) {
    // The start-up scene's name is in lower case here and must be left out of play all the same;
    // the levels are 1 and 2, at positions 0 and 1.
    WriteAssets({"scenes/transition.scene.json", "scenes/A.scene.json", "scenes/B.scene.json"});
    StartGame(assets.Path());
    EXPECT_EQ(PlayAdvances(4), (std::vector<int>{1, 2, 1, 2, 1}));
}

TEST_F(SequenceTest, PositionOutsideTheListLoadsTheFirstLevelWithAWarning) {
    WriteAssets({"scenes/Transition.scene.json", "scenes/A.scene.json", "scenes/B.scene.json"});
    // Two levels allow positions 0 and 1, so 9 is out of range. The correction to 0 must reach the
    // record as well, not just the scene that gets loaded.
    WriteSave(3, 9);
    StartGame(assets.Path());
    EXPECT_EQ(LoadedIndex(), 1);
    EXPECT_EQ(LevelManager::CurrentLevelIndex(), 0);
    EXPECT_EQ(SaveManager::Data().currentLevelIndex, 0);
    EXPECT_TRUE(log.Contains(kv::LogLevel::Warning, {"level position 9", "loading the first"}));
}

TEST_F(SequenceTest, LevelNumberAtTheIntMaximumStaysThereInsteadOfWrapping) {
    WriteAssets({"scenes/Transition.scene.json", "scenes/A.scene.json", "scenes/B.scene.json"});
    WriteSave(std::numeric_limits<int>::max(), 0);
    StartGame(assets.Path());
    // The position goes on as usual, 0, 1 and back to 0, while the number stays where it is.
    // Adding one to the largest int would be undefined behaviour in C++.
    EXPECT_EQ(PlayAdvances(2), (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(LevelManager::UILevelIndex(), std::numeric_limits<int>::max());
    EXPECT_EQ(SaveManager::Data().uiLevelIndex, std::numeric_limits<int>::max());
}

TEST_F(SequenceTest, TutorialTransitionSceneIsNeitherPlayedNorRemoved) {
    WriteAssets({"scenes/Transition.scene.json", "scenes/TutorialTransition.scene.json", "scenes/A.scene.json"});
    StartGame(assets.Path());
    // The name matches both kinds, so index 1 appears among the tutorials but not among the
    // playable scenes. That leaves one level, and each advance wraps from position 0 back to it.
    EXPECT_EQ(LevelManager::PlayableSceneIndexes(), (std::vector<int>{2}));
    EXPECT_EQ(LevelManager::TutorialSceneIndexes(), (std::vector<int>{1}));
    EXPECT_EQ(PlayAdvances(2), (std::vector<int>{2, 2, 2}));
}

}  // namespace
}  // namespace GameCore
