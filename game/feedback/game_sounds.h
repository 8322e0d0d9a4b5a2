#pragma once
// GameSounds: the game's sound effects, made by the synthesiser at start-up and given to Audio by name
// ("cannon_shot", "splash", "hit", "explosion", "pickup", "level_up", "click", "skill_pickup",
// "missile_launch", "dash", "mine_drop").

namespace GameCore {

class GameSounds {
public:
    /// Adds every sound; calling it again rebuilds them (cheap: well under a second of audio each).
    static void Install();
};

}  // namespace GameCore
