#pragma once
// A bot that plays the real game through its input, as a player would: taps to start, holds the screen
// to steer toward the nearest living enemy and circles it at cannon range, steers around obstacles,
// sweeps up boxes, and presses the end-panel buttons (next level after a win, retry after a loss).
// Three players: the expert sees the whole sea and reacts at once; the casual one plays as an ordinary
// person on a phone (casual_player.h); the idle one taps to start and then leaves the ship alone.

#include <functional>
#include <memory>
#include <string>

#include "engine/events/event.h"
#include "engine/math/layer_bits.h"
#include "engine/math/random.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "game/autoplay/casual_player.h"
#include "game/game_session.h"

namespace kv {
class UiButton;
}
class SkillButtonController;

namespace GameCore::Autoplay {

enum class BotProfile { Expert, Casual, Idle };
/// "expert", "casual" or "idle".
const char* ProfileName(BotProfile profile);
/// False for any other name.
bool ParseProfile(const std::string& name, BotProfile& profile);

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
    /// The coin balance as the level is left: this level's purchases made and its reward earned.
    int coins = 0;
    /// Purchases made on this level's end panel, and upgrade cards taken during the level.
    int purchases = 0;
    int cards = 0;
    /// Skill uses: presses of the skill button while it held a skill.
    int skillsUsed = 0;
    /// Game seconds from the first tap to the first hit the player's ship took; below 0 when none did.
    double firstHitSeconds = -1;
    BotProfile profile = BotProfile::Expert;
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
    /// Off: the end panels' purchase buttons are left alone. Cards are taken all the same (the panel
    /// pauses the game until one is).
    void SetShopping(bool on) { shopping_ = on; }
    /// Seeds the bot's own choices (which card; the casual player's hand), apart from the game's random
    /// numbers.
    void SetSeed(uint64_t seed);
    /// Who plays; call before the first frame. The idle player buys nothing, but takes cards: the panel
    /// pauses the game until one is taken, so without a tap the level would never end.
    void SetProfile(BotProfile profile);
    /// What the casual player knew as it last looked; nullptr for the other players.
    const CasualPlayer::View* CasualView() const;

private:
    void Steer();
    /// The casual player's frame of play: what it sees, its thumb, its skill.
    void SteerCasual();
    void MeasureFiring(double dt);
    void Release();
    void Tap(kv::Vec2 at);
    void Finish(const std::string& outcome);
    void EnterLevelIfNew();
    bool PressVisibleButton();
    bool Reachable(const kv::UiButton& button) const;
    /// Taps one card of an open upgrade panel after a moment; false when no panel is open.
    bool TakeCard(double dt);
    /// Taps the cheapest affordable purchase button; false when none is affordable.
    bool BuyCheapest();
    /// Taps a random affordable purchase button (the casual player); false when none is affordable.
    bool BuyAtRandom();
    void TakeHealthShare();
    /// Notes the time of the first hit the ship takes.
    void WatchHull();
    /// Presses the skill button when the held skill suits the moment; false when it did not.
    bool UseSkill(kv::Vec3 me, kv::Vec3 forward, float range);
    void PressSkill(SkillButtonController& button);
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
    bool shopping_ = true;
    kv::Rng choices_{1};
    double waitOnCard_ = 0;
    int reward_ = 0;  // what the panel button pressed last earns
    bool healthTaken_ = false;
    double nextSkillAt_ = 0;  // game seconds; presses further apart than a double tap
    BotProfile profile_ = BotProfile::Expert;
    int lastHealth_ = -1;  // the hull as the previous frame left it; -1 before the first look in a level
    // What BeforeFrame looks at, found in one walk over the objects when it begins (bot_sight.h).
    std::shared_ptr<struct BotSight> sight_;
    std::unique_ptr<CasualPlayer> casual_;
};

}  // namespace GameCore::Autoplay
