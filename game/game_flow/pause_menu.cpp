/*
 * Freezes and releases game time around one flag, paused_: Pause stores the running time scale and
 * zeroes it, Resume puts the stored value back. OnUpdate derives from that flag, levelOver_ and
 * the presence of a start menu which objects are visible. The level's end, a disable while paused
 * and a restart all go through Resume, so panel, music and clock are undone in one place.
 */
#include "game/game_flow/pause_menu.h"

#include <stdexcept>

#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/services/audio.h"
#include "game/game_flow/game_manager.h"
#include "game/game_flow/menu_panel_manager.h"
#include "game/game_flow/settings_menu.h"
#include "game/level_system/level_manager.h"

namespace GameCore {

void PauseMenu::Describe(kv::Schema<PauseMenu>& s) {
    s.Field("pausePanel", &PauseMenu::pausePanel);
    s.Field("pauseButton", &PauseMenu::pauseButton);
    s.Field("duringPlay", &PauseMenu::duringPlay);
}

void PauseMenu::OnCreate() { levelLoader = kv::FindFirst<QuenlowGames::LevelSystem::LevelLoader>(); }

void PauseMenu::OnEnable() { GameManager::OnLevelOver.Subscribe(this, &PauseMenu::OnLevelOver); }

void PauseMenu::OnDisable() {
    GameManager::OnLevelOver.Unsubscribe(this, &PauseMenu::OnLevelOver);
    // A scene replaced while paused leaves neither the music ducked nor the clock stopped.
    if (paused_) Resume();
}

void PauseMenu::OnUpdate() {
    // The start menu destroys its own object at the first touch, so play has begun once none is
    // found.
    const bool playing = !levelOver_ && !kv::FindFirst<MenuPanelManager>();
    for (const kv::Ref<kv::SceneObject>& o : duringPlay) {
        if (o && o->ActiveSelf() != playing) o->SetActive(playing);
    }
    const bool shown = playing && !paused_;
    if (pauseButton && pauseButton->ActiveSelf() != shown) pauseButton->SetActive(shown);
}

void PauseMenu::Pause() {
    if (paused_ || levelOver_) return;
    paused_ = true;
    // Read before the next line zeroes it. The guard above matters here: a second Pause would
    // store 0, and Resume would then leave the game frozen.
    resumeScale_ = kv::Time::TimeScale();
    kv::Time::SetTimeScale(0);
    if (pausePanel) pausePanel->SetActive(true);
    kv::Audio::SetMusicDucked(true);
}

void PauseMenu::Resume() {
    if (!paused_) return;
    paused_ = false;
    kv::Time::SetTimeScale(resumeScale_);
    if (pausePanel) pausePanel->SetActive(false);
    kv::Audio::SetMusicDucked(false);
    // Raised last, so listeners find the clock, panel and flag already restored.
    OnResumed.Raise();
}

void PauseMenu::RestartLevel() {
    // Checked before Resume, so a throw leaves the pause as it was.
    if (!levelLoader) throw std::logic_error("no loading screen to restart the level behind");
    Resume();
    // The level begins afresh (its start menu stops the clock again), whatever froze this one.
    kv::Time::SetTimeScale(1);
    QuenlowGames::LevelSystem::LevelManager::LoadScene(*levelLoader);
}

void PauseMenu::OnLevelOver() {
    // Set before Resume, so that Pause already refuses while the OnResumed listeners run.
    levelOver_ = true;
    Resume();
}

bool PauseMenu::TogglePauseFromPlatform() {
    // Escape goes back one step: out of the settings first, or the game ran on under them.
    if (auto* settings = kv::FindFirst<SettingsMenu>(); settings && settings->IsOpen()) {
        settings->CloseSettings();
        return true;
    }
    PauseMenu* menu = kv::FindFirst<PauseMenu>();
    if (!menu) return false;
    if (menu->IsPaused()) {
        menu->Resume();
        return true;
    }
    menu->Pause();
    // Pause does nothing once the level is over, so the answer is read back from the state.
    return menu->IsPaused();
}

bool PauseMenu::PauseFromPlatform() {
    PauseMenu* menu = kv::FindFirst<PauseMenu>();
    if (!menu || menu->IsPaused()) return false;
    menu->Pause();
    return menu->IsPaused();
}

}  // namespace GameCore
