#pragma once
// LevelWatch: follows a game as anyone plays it (a person, the bot, a replay) and reports each level
// once it is left, in the autoplay's terms: scene, level number, outcome, game seconds, enemies sunk,
// the player's level, health left, coins, purchases, cards and skill uses. A recording and its replay
// print the same lines because these come from the game alone, never from who fed the input.

#include <functional>
#include <memory>

#include "game/autoplay/bot.h"
#include "game/game_session.h"

namespace GameCore::Replay {

class LevelWatch {
public:
    explicit LevelWatch(GameSession& session);
    ~LevelWatch();
    LevelWatch(const LevelWatch&) = delete;
    LevelWatch& operator=(const LevelWatch&) = delete;

    /// Called with each level as it is left (another scene activated, or the same one again).
    void OnLevelFinished(std::function<void(const Autoplay::LevelResult&)> callback) { onFinished_ = std::move(callback); }
    /// After every session frame: notes what the frame did.
    void AfterFrame();
    /// The game is over: a level still being played is reported as "unfinished". Harmless twice.
    void Finish();

private:
    struct State;
    void Begin();
    void Report(const char* outcomeIfNone);

    GameSession& session_;
    std::function<void(const Autoplay::LevelResult&)> onFinished_;
    std::unique_ptr<State> state_;
};

}  // namespace GameCore::Replay
