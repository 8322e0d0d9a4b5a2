/*
 * Plays the game through its own input: it looks at the scene before each frame and feeds in
 * pointer and touch events where a player's fingers would land. BeforeFrame drives it all and
 * deals with one thing at a time, in the order load error, new level, menu, upgrade cards, end
 * panel, and last measuring and steering by profile. The success and fail events only note an
 * outcome; a later frame shops, taps the end panel's button and calls Finish. The figures of the
 * level gather in current_ until Finish hands them to the callback, and after that the bot waits
 * for a scene load to come and go before it starts counting again.
 */
#include "game/autoplay/bot.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/ui/joystick.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_raycast.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_graphic.h"
#include "game/ai/enemy_health.h"
#include "game/combat/rewards/box_collectible.h"
#include "game/combat/player_combat_controller.h"
#include "game/combat/player_health.h"
#include "game/game_flow/game_manager.h"
#include "game/game_flow/menu_panel_manager.h"
#include "game/level_system/level_loader.h"
#include "game/level_system/level_manager.h"
#include "game/player/player_movement.h"
#include "game/progression/player_experience_user.h"
#include "game/skills/dash_behaviour.h"
#include "game/skills/mine_behaviour.h"
#include "game/skills/missile_behaviour.h"
#include "game/skills/skill_button_controller.h"
#include "game/skills/skill_collectible.h"
#include "game/skills/skill_data.h"
#include "game/economy/economy_manager.h"
#include "game/economy/level_reward_label.h"
#include "game/economy/ui_purchasable.h"
#include "game/progression/ui_upgradable.h"
#include "game/autoplay/bot_sight.h"
#include "game/autoplay/bot_steering.h"
#include "game/autoplay/casual_player.h"

namespace GameCore::Autoplay {
namespace {
using QuenlowGames::LevelSystem::LevelLoader;
using QuenlowGames::LevelSystem::LevelManager;

constexpr int64_t kSkillFinger = 2;

// Tutorials count as levels here; only an empty path and the transition scenes do not.
bool IsLevelScene(const std::string& path) {
    return !path.empty() && path.find("Transition") == std::string::npos && path.find("transition") == std::string::npos;
}
}  // namespace

// The balance report passes these names to its child runs and finds its entries by them, so a
// changed name no longer matches reports already written.
const char* ProfileName(BotProfile profile) {
    switch (profile) {
        case BotProfile::Casual: return "casual";
        case BotProfile::Idle: return "idle";
        case BotProfile::Expert: break;
    }
    return "expert";
}

// Needs the exact name. An unknown one returns false and leaves the profile as it was, so the
// caller's default stands.
bool ParseProfile(const std::string& name, BotProfile& profile) {
    for (BotProfile p : {BotProfile::Expert, BotProfile::Casual, BotProfile::Idle}) {
        if (name == ProfileName(p)) {
            profile = p;
            return true;
        }
    }
    return false;
}

namespace {
// Turns in degrees, in order of preference: straight on, then the smallest turn to either side,
// and back the way it came last. The order matters, since the first clear one is taken.
constexpr float kFan[] = {0, 30, -30, 60, -60, 90, -90, 120, -120, 150, -150, 180};

// The first of kFan whose way ahead is clear, or -1.
int ClearFan(kv::Vec3 from, kv::Vec3 dir, kv::LayerBits obstacles, float look) {
    const kv::Vec3 eye = from + kv::Vec3{0, 0.5f, 0};
    for (size_t i = 0; i < std::size(kFan); ++i) {
        // If the rays at 0 and 30 hit something and the one at -30 does not, the answer is index
        // 2.
        if (!kv::Physics::Raycast(eye, Turn(dir, kFan[i]), look, obstacles)) return static_cast<int>(i);
    }
    return -1;
}
}  // namespace

// With all twelve ways blocked it keeps the wanted direction, so the ship still gets a heading.
kv::Vec3 ClearHeading(kv::Vec3 from, kv::Vec3 dir, kv::LayerBits obstacles, float look) {
    const int i = ClearFan(from, dir, obstacles, look);
    return i < 0 ? dir : Turn(dir, kFan[i]);
}

// Gives the turn in degrees instead of the turned direction. 0 stands both for a clear way ahead
// and for no clear way at all.
float ClearTurn(kv::Vec3 from, kv::Vec3 dir, kv::LayerBits obstacles, float look) {
    const int i = ClearFan(from, dir, obstacles, look);
    return i < 0 ? 0.0f : kFan[i];
}

// The two handlers capture this, so the bot must stay at its address while subscribed; the
// destructor takes them off again.
Bot::Bot(GameSession& session) :
    session_(session),
    obstacles_(kv::Layers::Mask({"Obstacle"})),
    sight_(std::make_shared<BotSight>()),
    casual_(std::make_unique<CasualPlayer>()) {
    successId_ = GameManager::OnLevelSuccess.Subscribe([this] {
        // Does not replace a pending failure, while a failure does replace a pending success:
        // whichever event comes first, sinking with the last enemy ends as a failure.
        if (levelActive_ && !outcomePending_) {
            outcomePending_ = true;
            current_.outcome = "success";
        }
    });
    // Sinking with the last enemy shows both end panels; the failure's lies on top and its button, the
    // one a tap reaches, replays the level: that is the outcome.
    failId_ = GameManager::OnLevelFail.Subscribe([this] {
        if (levelActive_ && (!outcomePending_ || current_.outcome == "success")) {
            outcomePending_ = true;
            current_.outcome = "fail";
        }
    });
}

// One seed feeds both random streams. The product wraps around at 64 bits, which is well defined
// for unsigned numbers, and the added constant gives the casual player a nonzero seed even for
// seed 0.
void Bot::SetSeed(uint64_t seed) {
    choices_.Seed(seed);
    // Another stream than the choices', so that the expert's cards stay what they were.
    casual_->Seed(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull);
}

void Bot::SetProfile(BotProfile profile) { profile_ = profile; }

// Null for the other profiles, so callers must check it. The view belongs to the casual player and
// goes with the bot.
const CasualPlayer::View* Bot::CasualView() const {
    return profile_ == BotProfile::Casual ? &casual_->Latest() : nullptr;
}

Bot::~Bot() {
    GameManager::OnLevelSuccess.Unsubscribe(successId_);
    GameManager::OnLevelFail.Unsubscribe(failId_);
}

// Finds the moment a level begins and resets everything kept per level. Normally a changed scene
// path tells; after a finished level the path may stay the same, as when a lost level is replayed,
// so there a load has to be seen pending and then done.
void Bot::EnterLevelIfNew() {
    std::string scene = session_.CurrentScenePath();
    if (awaitingLoad_) {
        if (session_.Scenes().PendingCount() > 0) sawLoad_ = true;
        // Right after the button was tapped no load may be pending yet. Without this wait the old
        // scene would be taken for a new level.
        if (!sawLoad_ || session_.Scenes().PendingCount() > 0) return;
        awaitingLoad_ = false;
        sawLoad_ = false;
    } else if (scene == sceneSeen_ || session_.Scenes().PendingCount() > 0) {
        return;
    }
    sceneSeen_ = scene;
    levelActive_ = IsLevelScene(scene);
    outcomePending_ = false;
    waitAfterOutcome_ = 0;
    current_ = LevelResult{};
    reward_ = 0;
    waitOnCard_ = 0;
    healthTaken_ = false;
    // Level seconds start again at 0, so a time left from the last level would hold the skill
    // back.
    nextSkillAt_ = 0;
    // -1 stands for no reading yet, so the first health value seen is not taken for a hit.
    lastHealth_ = -1;
    casual_->BeginLevel();
    current_.profile = profile_;
    current_.scene = scene;
    current_.buildIndex = session_.Runtime().Scenes().empty() ? -1 : session_.Runtime().Scenes().back()->BuildIndex();
    current_.level = LevelManager::UILevelIndex();
    // Counted once at the start; Finish gets the number sunk from it.
    current_.enemies = static_cast<int>(session_.Runtime().FindAll<EnemyHealth>().size());
    // The side to circle on changes with the level number: 1 on even levels, -1 on odd ones.
    circleSign_ = (current_.level % 2 == 0) ? 1 : -1;
}

// Uses the same pointer as steering, so a held thumb has to be released first, as the branches of
// BeforeFrame do.
void Bot::Tap(kv::Vec2 at) {
    auto& in = session_.Input();
    in.FeedPointerDown(at);
    in.FeedPointerUp(at);
}

// Does nothing when no finger is down, so it can be called on any path that stops steering.
void Bot::Release() {
    if (!holding_) return;
    session_.Input().FeedPointerUp(holdCenter_);
    holding_ = false;
}

// A tap at the button's centre reaches it: no other panel lies over it.
bool Bot::Reachable(const kv::UiButton& button) const {
    auto* rect = button.Owner().GetComponent<kv::UiRect>();
    if (!rect) return false;
    const auto hits = kv::UiRaycast::RaycastAll(rect->GetScreenRect().Center());
    // The topmost hit is often a label or picture inside the button, so the walk goes up through
    // its parents; meeting the button on the way means the tap is its own.
    for (const kv::Placement* at = hits.empty() ? nullptr : &hits.front()->Owner().Place(); at; at = at->Parent()) {
        if (at == &button.Owner().Place()) return true;
    }
    return false;
}

// Taps the first usable button that nothing covers. False means there was none this frame, and
// BeforeFrame tries again in the next.
bool Bot::PressVisibleButton() {
    for (kv::UiButton* b : session_.Runtime().FindAll<kv::UiButton>()) {
        if (!b->IsActiveAndEnabled() || !b->Interactable()) continue;
        if (b->Owner().GetComponent<SkillButtonController>()) continue;  // not a panel button
        // Shop items and upgrade cards have buttons too, but BuyCheapest, BuyAtRandom and TakeCard
        // deal with those; a tap on one here would be taken for leaving the level.
        if (b->Owner().GetComponent<QuenlowGames::Economy::UIPurchasable>() || b->Owner().GetComponent<UIUpgradable>()) continue;
        if (auto* rect = b->Owner().GetComponent<kv::UiRect>()) {
            if (!Reachable(*b)) continue;
            const kv::Vec2 at = rect->GetScreenRect().Center();
            Tap(at);
            // Both end panels may be up (sunk after the last enemy): the reward is the one of the button
            // that the tap lands on, the topmost.
            auto hits = kv::UiRaycast::RaycastAll(at);
            kv::UiButton* hit = hits.empty() ? nullptr : hits.front()->Owner().GetComponentInParent<kv::UiButton>();
            reward_ = hit ? QuenlowGames::Economy::LevelRewardLabel::RewardOf(*hit) : 0;
            return true;
        }
    }
    return false;
}

// True means the cards took this frame, even if it was only spent waiting, and nothing else may be
// done in it. False means no card is up.
bool Bot::TakeCard(double dt) {
    std::vector<UIUpgradable*> cards;
    for (UIUpgradable* c : sight_->cards) {
        if (c->IsActiveAndEnabled()) cards.push_back(c);
    }
    if (cards.empty()) {
        waitOnCard_ = 0;
        return false;
    }
    Release();
    // A moment to read the cards, in real time: game time stands still while they are up.
    waitOnCard_ += dt;
    // With frames of 0.25 s the expert lets the first pass and taps on the second, at 0.5 s.
    if (waitOnCard_ < (profile_ == BotProfile::Casual ? CasualPlayer::kCardSeconds : 0.4)) return true;
    // If another set of cards follows, the reading time starts afresh.
    waitOnCard_ = 0;
    UIUpgradable* card = cards[static_cast<size_t>(choices_.Range(0, static_cast<int>(cards.size())))];
    if (auto* rect = card->Owner().GetComponent<kv::UiRect>()) {
        Tap(rect->GetScreenRect().Center());
        ++current_.cards;
    }
    return true;
}

// Buys one item per call; BeforeFrame calls it frame after frame until it returns false, so prices
// and buttons are read anew after each purchase. Of equal prices the first found wins.
bool Bot::BuyCheapest() {
    QuenlowGames::Economy::UIPurchasable* cheapest = nullptr;
    for (auto* p : session_.Runtime().FindAll<QuenlowGames::Economy::UIPurchasable>()) {
        auto* button = p->Owner().GetComponent<kv::UiButton>();
        if (!p->IsActiveAndEnabled() || !button || !button->Interactable() || !Reachable(*button)) continue;
        if (!cheapest || p->CurrentPrice() < cheapest->CurrentPrice()) cheapest = p;
    }
    if (!cheapest) return false;
    auto* rect = cheapest->Owner().GetComponent<kv::UiRect>();
    if (!rect) return false;
    Tap(rect->GetScreenRect().Center());
    ++current_.purchases;
    return true;
}

bool Bot::BuyAtRandom() {
    std::vector<QuenlowGames::Economy::UIPurchasable*> affordable;
    for (auto* p : session_.Runtime().FindAll<QuenlowGames::Economy::UIPurchasable>()) {
        auto* button = p->Owner().GetComponent<kv::UiButton>();
        if (!p->IsActiveAndEnabled() || !button || !button->Interactable() || !Reachable(*button)) continue;
        // Only items with a rectangle are listed, which is what lets the tap below use it without
        // a check.
        if (p->Owner().GetComponent<kv::UiRect>()) affordable.push_back(p);
    }
    if (affordable.empty()) return false;
    auto* pick = affordable[static_cast<size_t>(casual_->PickPurchase(static_cast<int>(affordable.size())))];
    Tap(pick->Owner().GetComponent<kv::UiRect>()->GetScreenRect().Center());
    ++current_.purchases;
    return true;
}

void Bot::WatchHull() {
    auto* ship = BotSight::First(sight_->ships);
    auto* hull = ship ? ship->Owner().GetComponent<PlayerHealth>() : nullptr;
    if (!hull) return;
    const int now = hull->CurrentHealth();
    // Only the first drop counts. Health read as 100, 100 and then 85 at 12.3 s gives 12.3; later
    // hits and repairs change nothing.
    if (lastHealth_ >= 0 && now < lastHealth_ && current_.firstHitSeconds < 0) current_.firstHitSeconds = current_.seconds;
    lastHealth_ = now;
}

void Bot::TakeHealthShare() {
    // Set even when no ship is found, so the share is taken once per level and a later call cannot
    // overwrite it with the state after shopping.
    healthTaken_ = true;
    if (auto* hp = session_.Runtime().FindFirst<PlayerHealth>()) {
        const auto* data = hp->DamageableData();
        if (data && data->MaxHealth() > 0) {
            // 30 left of 120 gives 0.25; the clamp keeps health below zero or above the maximum
            // within 0 to 1.
            current_.healthLeft = kv::Mathf::Clamp(static_cast<float>(hp->CurrentHealth()) / static_cast<float>(data->MaxHealth()), 0.0f, 1.0f);
        }
    }
}

// Closes the level's record while its scene is still loaded, as enemies, experience and coins are
// read from it. Called after the end panel's button was tapped, or on a timeout.
void Bot::Finish(const std::string& outcome) {
    current_.outcome = outcome;
    int alive = 0;
    for (EnemyHealth* e : session_.Runtime().FindAll<EnemyHealth>()) alive += e->IsDead() ? 0 : 1;
    // Enemies already removed from the scene count as sunk: 8 at the start and 3 still alive give
    // 5.
    current_.enemiesSunk = current_.enemies - alive;
    if (auto* xp = session_.Runtime().FindFirst<PlayerExperienceUser>()) current_.playerLevel = xp->Level();
    if (!healthTaken_) TakeHealthShare();
    // The button just tapped earns its reward in the next frame; count it as the level is left with it.
    if (auto* economy = session_.Runtime().FindFirst<QuenlowGames::Economy::EconomyManager>()) {
        // On a timeout no button was tapped, so no reward is added. The sum stops at the largest
        // value instead of overflowing.
        current_.coins = kv::Mathf::AddSaturated(economy->Coins(), outcome == "timeout" ? 0 : reward_);
    }
    if (onFinished_) onFinished_(current_);
    levelActive_ = false;
    // From here on EnterLevelIfNew waits for a load instead of comparing paths.
    awaitingLoad_ = true;
}

void Bot::BeforeFrame(double dt) {
    // Has to come first: the ships, enemies, cards and buttons used below are read from this look.
    sight_->Look(session_.Runtime());
    // Before anything else: the old scene is still loaded and would pass for the level.
    if (auto* loader = BotSight::First(sight_->loaders); loader && loader->ShowsLoadError()) {
        Release();
        // A result of its own, because the level that failed to load never began and current_
        // still holds the one before it.
        LevelResult failed;
        failed.scene = loader->FailedScene();
        failed.buildIndex = loader->FailedBuildIndex();
        failed.level = LevelManager::UILevelIndex();
        failed.outcome = "error";
        failed.error = loader->LoadError();
        if (onFinished_) onFinished_(failed);
        levelActive_ = false;
        awaitingLoad_ = true;
        sawLoad_ = false;
        loader->GoOnAfterLoadError();
        return;
    }
    EnterLevelIfNew();
    if (!levelActive_) {
        Release();
        return;
    }
    if (BotSight::First(sight_->menus)) {
        Release();
        // Tapped again each frame until the menu is gone. Level seconds do not run meanwhile, so
        // the time on the menu is not part of the result.
        Tap(session_.Input().ScreenSize() * 0.5f);
        return;
    }
    // A card panel that opens as the ship sinks lies under the end panel, where taps never reach it:
    // after a few seconds of trying, the end panel's button.
    if ((!outcomePending_ || waitAfterOutcome_ < 3.0) && TakeCard(dt)) {
        // Counts the tries on covered cards too, so that after 3 seconds in all the end panel gets
        // its turn.
        if (outcomePending_) waitAfterOutcome_ += dt;
        return;
    }
    if (outcomePending_) {
        Release();
        waitAfterOutcome_ += dt;
        // A moment on the panel, as a player would take, then one purchase a frame, then its button.
        if (waitAfterOutcome_ <= 1.0) return;
        // Before a purchase raises the maximum under it.
        if (!healthTaken_) TakeHealthShare();
        // Returning after each purchase gives the game a frame to take the tap in. The idle player
        // buys nothing.
        if (shopping_ && profile_ == BotProfile::Expert && BuyCheapest()) return;
        if (shopping_ && profile_ == BotProfile::Casual && BuyAtRandom()) return;
        if (PressVisibleButton()) Finish(current_.outcome);
        return;
    }
    // Game time, unlike dt, which TakeCard and the end panel count in real time: a paused game
    // adds nothing here.
    current_.seconds += kv::Time::DeltaTime();
    MeasureFiring(kv::Time::DeltaTime());
    WatchHull();
    if (current_.seconds > maxSeconds_) {
        Release();
        // Comes before the load, so the figures are those of the level given up and the new load
        // is seen from its start. There is no end panel to tap, hence the direct call to the
        // loader.
        Finish("timeout");
        if (auto* loader = BotSight::First(sight_->loaders)) LevelManager::LoadScene(*loader);
        return;
    }
    switch (profile_) {
        case BotProfile::Expert: Steer(); break;
        case BotProfile::Casual: SteerCasual(); break;
        case BotProfile::Idle: break;  // the tap that started the level was its last
    }
}

bool Bot::UseSkill(kv::Vec3 me, kv::Vec3 forward, float range) {
    auto* button = BotSight::First(sight_->skillButtons);
    if (!button || !button->CurrentSkill() || current_.seconds < nextSkillAt_) return false;
    SkillBehaviour* skill = button->CurrentSkill()->Skill();
    auto* rect = button->Owner().GetComponent<kv::UiRect>();
    if (!skill || !rect) return false;
    // The nearest living enemy, and whether it lies behind.
    float nearest = std::numeric_limits<float>::max();
    bool behind = false, ahead = false;
    for (EnemyHealth* e : sight_->enemies) {
        if (e->IsDead()) continue;
        const kv::Vec3 to = Flat(e->Place().Position() - me);
        const float d = to.Length();
        if (d >= nearest) continue;
        nearest = d;
        // The cosine of the angle off the bow. Above 0.85 is within about 32 degrees, below 0.2 is
        // beyond about 78, so an enemy right abeam, at 0, counts as behind. One at the ship's own
        // place gets 0 too, which avoids dividing by zero.
        const float along = d > 1e-3f ? kv::Vec3::Dot(to / d, Flat(forward).Normalized()) : 0;
        behind = along < 0.2f;  // abeam counts: circling an enemy puts it there
        ahead = along > 0.85f;
    }
    // With no living enemy the distance stays at its largest value and both flags false, so none
    // of the three skills is used; nor is a skill of another type.
    bool use = false;
    if (dynamic_cast<MissileBehaviour*>(skill)) {
        use = nearest < 45;  // well inside the missile's reach, and on or near the screen
    } else if (dynamic_cast<MineBehaviour*>(skill)) {
        use = nearest < 11 && behind;
    } else if (dynamic_cast<DashBehaviour*>(skill)) {
        const kv::Vec3 eye = me + kv::Vec3{0, 0.5f, 0};
        // A dash is for closing in: at a range of 10 the enemy must be more than 16 away and the
        // next 12 units clear of obstacles.
        use = ahead && nearest > range + 6 && !kv::Physics::Raycast(eye, Flat(forward).Normalized(), 12.0f, obstacles_);
    }
    if (!use) return false;
    PressSkill(*button);
    return true;
}

void Bot::PressSkill(SkillButtonController& button) {
    // A second finger, so the steering one stays down.
    auto& in = session_.Input();
    // The button must have a rectangle; both callers check that first.
    const kv::Vec2 at = button.Owner().GetComponent<kv::UiRect>()->GetScreenRect().Center();
    in.FeedTouchDown(kSkillFinger, at);
    in.FeedTouchUp(kSkillFinger, at);
    ++current_.skillsUsed;
    // At least one game second between presses, so a press is not repeated while the button still
    // shows the same skill.
    nextSkillAt_ = current_.seconds + 1.0;
    if (trace_) std::fprintf(stderr, "[bot] t=%.1f skill %s\n", current_.seconds, button.CurrentSkill()->Skill()->Name().c_str());
}

kv::Vec3 Bot::ChooseHeading(kv::Vec3 from, kv::Vec3 target, float range) const {
    kv::Vec3 to = Flat(target - from);
    float d = to.Length();
    // On top of the target there is no direction to it, and dividing by the distance would fail.
    if (d < 1e-3f) return kv::Vec3::Forward();
    kv::Vec3 radial = to / d;
    kv::Vec3 dir = radial;
    if (range > 0) {
        // Circle at well inside cannon range: the guns bear on the way round and the ship keeps moving.
        float ring = range * 0.65f;
        // At a range of 10 the ring is 6.5. From 8 away the pull is 0.5, a circle drawn inwards;
        // from 3.5 or nearer it is -1, outwards; beyond 12.5 the ship heads straight in.
        float pull = kv::Mathf::Clamp((d - ring) / 3.0f, -1.0f, 1.0f);
        // The way to the target turned by a right angle on the water, to the side circleSign_
        // gives.
        kv::Vec3 tangent{radial.z * static_cast<float>(circleSign_), 0, -radial.x * static_cast<float>(circleSign_)};
        dir = d > ring + 6 ? radial : (tangent + radial * pull).Normalized();
    }
    return ClearHeading(from, dir, obstacles_);
}

// The cannons' target as the player's controller picks it (the first living damageable of its query),
// seen through the main camera: is the ship being fired at on the screen?
void Bot::MeasureFiring(double dt) {
    auto* pcc = BotSight::First(sight_->guns);
    if (!pcc || dt <= 0) return;
    const Combat::CombatController& cc = pcc->CombatController();
    if (cc.IsOutOfCombat() || !cc.CombatData()) return;
    const kv::Vec3 me = pcc->Place().Position();
    const auto shapes = kv::Physics::OverlapSphere(me, cc.CombatData()->Range(),
                                                   cc.UseLayers() ? cc.LayerMask() : kv::LayerBits::All());
    for (kv::Collider* shape : shapes) {
        auto* target = shape->Owner().GetComponent<IDamageable>();
        if (!target || target->IsDead()) continue;
        // Counted before the camera is looked at, so firing without a main camera counts as off
        // screen.
        current_.firingSeconds += dt;
        const kv::Camera* camera = kv::Camera::Main();
        if (!camera) return;
        const kv::Vec3 s = camera->WorldToScreen(target->Placement().Position());
        const kv::Vec2 size = camera->ScreenSize();
        // The depth test is needed because a point behind the camera can still come out with
        // coordinates inside the screen.
        if (s.z > 0 && s.x >= 0 && s.x <= size.x && s.y >= 0 && s.y <= size.y) current_.firingOnScreenSeconds += dt;
        return;
    }
}

// Picks one target, the nearest enemy unless a box or skill pickup is near enough to go before it,
// and drags the thumb towards it. For an enemy the gun range is passed on so that the ship
// circles; for a box or pickup it is 0 and the ship goes right onto it.
void Bot::Steer() {
    auto* movement = BotSight::First(sight_->ships);
    auto* stick = BotSight::First(sight_->sticks);
    if (!movement || !stick) {
        Release();
        return;
    }
    kv::Vec3 me = movement->Place().Position();
    float range = 10;
    if (auto* pcc = movement->Owner().GetComponent<Combat::PlayerCombatController>()) {
        if (auto* data = pcc->CombatController().CombatData()) range = data->Range();
    }
    // The nearest living enemy; boxes when nothing is left to fight or one lies much nearer.
    kv::Vec3 target{};
    float best = std::numeric_limits<float>::max();
    bool fight = false;
    for (EnemyHealth* e : sight_->enemies) {
        if (e->IsDead()) continue;
        float d = (Flat(e->Place().Position() - me)).Length();
        if (d < best) {
            best = d;
            target = e->Place().Position();
            fight = true;
        }
    }
    for (BoxCollectible* box : sight_->boxes) {
        if (box->IsCollected()) continue;
        float d = (Flat(box->Place().Position() - me)).Length();
        // With the nearest enemy 30 away, a box at 11 is worth it (27.5) and one at 13 is not
        // (32.5). With no enemy left, a box at any distance will do.
        if (d * 2.5f < best) {
            best = d;
            target = box->Place().Position();
            fight = false;
        }
    }
    // A skill pickup within easy reach is worth a detour, more so with no skill held.
    const auto* skillButton = BotSight::First(sight_->skillButtons);
    const float detour = skillButton && skillButton->CurrentSkill() ? 2.5f : 1.5f;
    for (SkillCollectible* pickup : sight_->pickups) {
        if (pickup->IsCollected()) continue;
        float d = (Flat(pickup->Place().Position() - me)).Length();
        // With the best target 20 away and no skill held, a pickup at 12 is fetched (18); with a
        // skill held it is not (30). Beyond 25 a pickup is left alone even when nothing else is
        // there.
        if (d < 25 && d * detour < best) {
            best = d;
            target = pickup->Place().Position();
            fight = false;
        }
    }
    // Nothing left to head for: lifting the finger leaves the stick alone.
    if (best == std::numeric_limits<float>::max()) {
        Release();
        return;
    }
    kv::Vec3 heading = ChooseHeading(me, target, fight ? range : 0.0f);
    auto& in = session_.Input();
    kv::Vec2 screen = in.ScreenSize();
    if (!holding_) {
        // Low on the screen, away from the panels' buttons.
        holdCenter_ = {screen.x * 0.5f, screen.y * 0.3f};
        in.FeedPointerDown(holdCenter_);
        holding_ = true;
        return;  // the stick centres where the finger lands: drag from the next frame on
    }
    float reach = stick->RangePixels();
    // The world's x and z become the screen's x and y, and the full stick range is used, so the
    // expert steers at full deflection.
    in.FeedPointerMove(holdCenter_ + kv::Vec2{heading.x, heading.z} * reach);
    UseSkill(me, movement->Place().Forward(), range);
    if (trace_ && current_.seconds >= nextTrace_) {
        nextTrace_ = current_.seconds + 1.0;
        auto* hp = movement->Owner().GetComponent<PlayerHealth>();
        std::fprintf(stderr, "[bot] t=%.1f ship=(%.1f,%.1f) hp=%d target=(%.1f,%.1f) dist=%.1f fight=%d stick=(%.2f,%.2f)\n",
                     current_.seconds, me.x, me.z, hp ? hp->CurrentHealth() : -1, target.x, target.z, best, fight ? 1 : 0,
                     stick->Horizontal(), stick->Vertical());
    }
}

// Same stick handling as Steer, but the casual player decides where the thumb lands, how far it
// pushes and when it lifts. Its Look has to come before its Steer, which works from what was seen.
void Bot::SteerCasual() {
    auto* movement = BotSight::First(sight_->ships);
    auto* stick = BotSight::First(sight_->sticks);
    if (!movement || !stick) {
        Release();
        return;
    }
    casual_->Look(*sight_, current_.seconds);
    const CasualPlayer::Thumb thumb = casual_->Steer(current_.seconds, kv::Time::DeltaTime(), obstacles_);
    if (!thumb.down) {
        Release();
        return;
    }
    auto& in = session_.Input();
    if (!holding_) {
        const kv::Vec2 screen = in.ScreenSize();
        // The landing point is a share of the screen: 0.25 on a width of 1080 is 270 pixels.
        holdCenter_ = {screen.x * thumb.landing.x, screen.y * thumb.landing.y};
        in.FeedPointerDown(holdCenter_);
        holding_ = true;
        return;  // the stick centres where the finger lands: drag from the next frame on
    }
    in.FeedPointerMove(holdCenter_ + thumb.push * stick->RangePixels());
    auto* button = BotSight::First(sight_->skillButtons);
    const SkillData* held = button ? button->CurrentSkill() : nullptr;
    // PressSkill relies on the rectangle, so it is checked here. The player is asked last, only
    // when a press is possible, and gets null when no skill is held.
    if (button && button->Owner().GetComponent<kv::UiRect>() && current_.seconds >= nextSkillAt_ &&
        casual_->WantsSkill(current_.seconds, held ? held->Skill() : nullptr, obstacles_)) {
        PressSkill(*button);
    }
    if (trace_ && current_.seconds >= nextTrace_) {
        nextTrace_ = current_.seconds + 1.0;
        const kv::Vec3 me = movement->Place().Position();
        auto* hp = movement->Owner().GetComponent<PlayerHealth>();
        std::fprintf(stderr, "[casual] t=%.1f ship=(%.1f,%.1f) hp=%d stick=(%.2f,%.2f)\n", current_.seconds, me.x, me.z,
                     hp ? hp->CurrentHealth() : -1, stick->Horizontal(), stick->Vertical());
    }
}

}  // namespace GameCore::Autoplay
