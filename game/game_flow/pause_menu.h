#pragma once
// The pause menu: its button (top left, during play) freezes game time and opens the pause panel, which
// resumes, restarts the level or opens the settings. Resuming gives back the time scale that the pause
// found, so a pause over the upgrade cards leaves them frozen. The desktop's Escape and a lost focus
// pause through PauseFromPlatform. While paused the music is ducked.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/events/event.h"
#include "game/level_system/level_loader.h"

namespace GameCore {

class PauseMenu : public kv::Component {
    KV_COMPONENT(PauseMenu)
public:
    static void Describe(kv::Schema<PauseMenu>& s);

    /// The panel shown while paused.
    kv::Ref<kv::SceneObject> pausePanel;
    /// The pause button's object: shown during play, hidden under the start menu and once the level is over.
    kv::Ref<kv::SceneObject> pauseButton;
    /// Shown during play and while paused, hidden like the pause button under the start menu (which says
    /// the same) and behind the end panels: the level's label, the count of enemies left, the edge markers.
    std::vector<kv::Ref<kv::SceneObject>> duringPlay;

    bool IsPaused() const { return paused_; }
    /// Raised at every resume: the press that paused and the one that resumed are no taps on the sea.
    static inline kv::Event<> OnResumed;
    /// Nothing when already paused or once the level is over.
    void Pause();
    /// Nothing unless paused.
    void Resume();
    /// Resumes, then loads this level again behind the loading screen, as the failure panel's button does.
    void RestartLevel();

    /// Escape on the desktop: closes the settings when they are open; otherwise pauses the first pause
    /// menu of the loaded scenes, or resumes it when paused. False when there is none that can pause (no
    /// level, or the level is over).
    static bool TogglePauseFromPlatform();
    /// The window or the page losing focus: pauses (never resumes). False when nothing was paused.
    static bool PauseFromPlatform();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    void OnLevelOver();

    bool paused_ = false;
    bool levelOver_ = false;
    float resumeScale_ = 1;
    kv::Ref<QuenlowGames::LevelSystem::LevelLoader> levelLoader;
};

}  // namespace GameCore
