#pragma once
// GameSounds: the game's sound effects, made by the synthesiser at start-up and given to Audio by name
// ("cannon_shot", "splash", "hit", "explosion", "pickup", "level_up", "click", "skill_pickup",
// "missile_launch", "dash", "mine_drop").

#include "engine/services/audio_clip.h"

namespace GameCore {

class GameSounds {
public:
    /// Adds every sound; calling it again rebuilds them (cheap: well under a second of audio each).
    static void Install();
    /// The calm sea tune ("sea_tune"): a loop of 16 seconds that ends where it begins. Built on the first
    /// call (about a tenth of a second of synthesis), then shared.
    static void InstallMusic();
    /// Synthesises the tune afresh (what InstallMusic does once).
    static kv::AudioClip MakeSeaTune();
    /// Installs the tune and loops it under the effects.
    static void StartMusic();
    static constexpr float kMusicVolume = 0.45f;
};

}  // namespace GameCore
