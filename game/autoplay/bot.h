#pragma once
// A bot that plays the real game through its input, as a player would: taps to start, holds the screen
// to steer toward the nearest living enemy and circles it at cannon range, steers around obstacles,
// sweeps up boxes, and presses the end-panel buttons (next level after a win, retry after a loss).

#include <functional>
#include <string>

#include "engine/events/event.h"
#include "engine/math/layer_bits.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "game/game_session.h"

namespace GameCore::Autoplay {

struct LevelResult {
    std::string scene;  // relative to the assets folder
    int buildIndex = -1;
    int level = 0;
    int playerLevel = 0;
    std::string outcome;  // "success", "fail", "timeout" or "error" (the level could not be loaded)
    std::string error;    // for "error": the message, naming the file and the field
    double seconds = 0;   // game seconds from the first tap
    int enemiesSunk = 0;
    int enemies = 0;
    /// The player's hit points at the end, as a share of the maximum (0 when sunk).
    double healthLeft = 0;
    /// Game seconds in which the player's cannons had a target, and of those the seconds in which that
    /// target stood on the screen (projected through the main camera).
    double firingSeconds = 0;
    double firingOnScreenSeconds = 0;
};

class Bot {
public:
    explicit Bot(GameSession& session);
    ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    /// Feeds this frame's input; call before each session frame.
    void BeforeFrame(double dt);
    /// Game seconds a level may last before it counts as a timeout (the bot then restarts it).
    void SetMaxSeconds(double seconds) { maxSeconds_ = seconds; }
    /// Writes the bot's view (ship, health, target, stick) to stderr about once a game second.
    void SetTrace(bool on) { trace_ = on; }
    /// Called once per finished level.
    void OnLevelFinished(std::function<void(const LevelResult&)> callback) { onFinished_ = std::move(callback); }

private:
    void Steer();
    void MeasureFiring(double dt);
    void Release();
    void Tap(kv::Vec2 at);
    void Finish(const std::string& outcome);
    void EnterLevelIfNew();
    bool PressVisibleButton();
    kv::Vec3 ChooseHeading(kv::Vec3 from, kv::Vec3 target, float range) const;

    GameSession& session_;
    std::function<void(const LevelResult&)> onFinished_;
    double maxSeconds_ = 180;
    bool trace_ = false;
    double nextTrace_ = 0;
    LevelResult current_;
    std::string sceneSeen_;
    bool levelActive_ = false;
    bool outcomePending_ = false;
    bool holding_ = false;
    bool awaitingLoad_ = false;  // a level was finished: wait for the next (or the same) scene to load
    bool sawLoad_ = false;
    double waitAfterOutcome_ = 0;
    kv::Vec2 holdCenter_{};
    int circleSign_ = 1;
    kv::SubscriptionId successId_, failId_;
    kv::LayerBits obstacles_;
};

}  // namespace GameCore::Autoplay
