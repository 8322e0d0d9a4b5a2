#pragma once
// --autoplay in the window: the bot plays the game, a JSON line per finished level and per scene change,
// until its levels are finished and the level after them has loaded (so the save already points at it).

#include <memory>
#include <string>

#include "game/autoplay/bot.h"
#include "game/autoplay/report_lines.h"
#include "game/game_session.h"

namespace Frames {

class AutoplayRun {
public:
    /// `levels`: 0 plays on without end. `printLines` off: a recording prints the level lines instead.
    AutoplayRun(GameCore::GameSession& session, int levels, double maxSeconds, bool printLines = true);

    /// Before the runtime's frame: the bot's touches for it.
    void BeforeFrame(double dt) { bot_->BeforeFrame(dt); }
    /// After the frame is presented.
    void AfterFrame();
    bool Done() const;
    /// Levels finished so far.
    int LevelsPlayed() const { return summary_.levels; }
    /// Ends the bot's play; call before the session is torn down.
    void StopBot() { bot_.reset(); }
    /// The summary line, once the run has stopped.
    void PrintSummary(double wallSeconds);

private:
    GameCore::GameSession& session_;
    std::unique_ptr<GameCore::Autoplay::Bot> bot_;
    int levels_;
    bool printLines_;
    GameCore::Autoplay::RunSummary summary_;
    std::string lastFinishedScene_, sceneShown_;
};

}  // namespace Frames
