#pragma once
// The casual player: the bot's hand and eyes when it plays as an ordinary person on a phone would.
// - It knows only what the screen shows: the ships, boxes and pickups inside the main camera's view, and
//   the edge markers that the game draws for the enemies outside it (a direction, not a distance).
// - It acts on what it saw a reaction time ago (kReaction), not on what is there now.
// - Its thumb wanders about the heading it wants and swings past it on a turn, and now and then it lifts.
// - It circles an enemy at a range it guesses anew for each one, and keeps a target until another is much
//   nearer; when the ship has not got anywhere for a while (against a reef), it steers off to one side.
// - It uses a skill seconds after getting it, or forgets it; it buys what it can afford in random order.
// Every draw comes from its own generator, so a seed gives the same play every run.

#include <cstdint>
#include <vector>

#include "engine/math/layer_bits.h"
#include "engine/math/random.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

class SkillBehaviour;

namespace GameCore::Autoplay {

struct BotSight;

class CasualPlayer {
public:
    /// Game seconds between a sight and the act on it.
    static constexpr double kReaction = 0.3;
    /// Real seconds spent reading the upgrade cards before one is tapped.
    static constexpr double kCardSeconds = 1.2;

    struct Thumb {
        bool down = false;
        /// Where the thumb lands when it goes down, as shares of the screen's width and height.
        kv::Vec2 landing{};
        /// The drag from the landing point, in stick ranges (length at most 1); +y is up the screen.
        kv::Vec2 push{};
    };

    /// What it knows at one moment.
    struct View {
        double at = -1;  // game seconds
        bool ship = false;
        kv::Vec3 me{}, forward{};
        float range = 10;  // its cannons' reach
        std::vector<kv::Vec3> enemies;         // living ones on the screen
        std::vector<kv::Vec3> markers;         // the sea under each edge marker
        std::vector<kv::Vec3> boxes, pickups;  // on the screen
    };

    void Seed(uint64_t seed) { hand_.Seed(seed); }
    /// Forgets what it saw and what it aimed at: a level begins.
    void BeginLevel();
    /// Takes in what the screen shows at game second `now`; call once per frame of play, before Steer.
    void Look(const BotSight& sight, double now);
    /// Takes in a view made elsewhere (tests); its time must not be before the last one's.
    void Remember(const View& view);
    /// The latest view taken in; an empty one before any.
    const View& Latest() const;
    /// The thumb for this frame, from what was seen a reaction ago; `dt` in game seconds.
    Thumb Steer(double now, double dt, kv::LayerBits obstacles);
    /// Whether to press the skill button now for the skill `held` (nullptr: none held).
    bool WantsSkill(double now, const SkillBehaviour* held, kv::LayerBits obstacles);
    /// Which of `count` affordable purchases to tap.
    int PickPurchase(int count) { return hand_.Range(0, count); }

private:
    /// The newest view at least a reaction old (the oldest kept while none is yet); nullptr before any.
    const View* Seen(double now) const;
    /// A normal draw of mean 0 and deviation 1 (near enough: three uniforms).
    float Normal();

    kv::Rng hand_{1};
    std::vector<View> views_ = std::vector<View>(128);
    size_t newest_ = 0, kept_ = 0;

    // The aim: what it steers at, and how it guessed its range.
    bool aiming_ = false;
    bool aimIsEnemy_ = false;
    kv::Vec3 aim_{};
    float ringShare_ = 0.65f;
    int circleSign_ = 1;
    // The thumb: its angle (degrees, 0 up the screen, clockwise) and turning rate, the wander about the
    // wanted heading, how far it pushes, and when it lifts.
    float wanted_ = 0, angle_ = 0, rate_ = 0, wander_ = 0, reach_ = 0.9f;
    bool down_ = false;
    kv::Vec2 landing_{0.5f, 0.3f};
    double liftUntil_ = 0, nextLift_ = 0;
    // Getting somewhere: where the ship was when it last made headway, and a way round when it has not.
    kv::Vec3 headwayFrom_{};
    double headwayAt_ = 0, detourUntil_ = 0;
    float detour_ = 0;
    // The turn off the rocks ahead, looked for ten times a second: a glance, not a sweep every frame.
    float avoid_ = 0;
    double nextGlance_ = 0;
    // The skill held: when the player will think of it, or whether it has forgotten it.
    const SkillBehaviour* skill_ = nullptr;
    bool forgotten_ = false;
    double skillAt_ = 0;
};

}  // namespace GameCore::Autoplay
