/*
 * Turns a running game into one LevelResult per level played. AfterFrame drives it: when the
 * session's activation count changes, Report hands over the level that ended and Begin takes stock
 * of the new scene; on other frames, time, health, enemies, coins and skill uses are read into the
 * current result. Events add the outcome, cards and purchases in between. The handlers capture
 * this object, so the destructor unsubscribes them.
 */
#include "game/replay/level_watch.h"

#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "game/ai/enemy_health.h"
#include "game/combat/player_combat_controller.h"
#include "game/combat/player_health.h"
#include "game/economy/economy_manager.h"
#include "game/game_flow/game_manager.h"
#include "game/level_system/level_manager.h"
#include "game/progression/player_experience_user.h"
#include "game/progression/ui_upgradable.h"
#include "game/skills/skill_behaviour.h"
#include "game/skills/skill_button_controller.h"
#include "game/skills/skill_data.h"

namespace GameCore::Replay {
namespace {
// The whole path is searched, so a folder with that word in its name also rules a scene out. An
// empty path is no level either.
bool IsLevelScene(const std::string& path) {
    return !path.empty() && path.find("Transition") == std::string::npos && path.find("transition") == std::string::npos;
}
}  // namespace

struct LevelWatch::State {
    Autoplay::LevelResult current;
    bool inLevel = false;
    // Set once the outcome is known while the level's scene is still active; the result itself
    // goes out later, through Report.
    bool outcomePending = false;
    uint64_t activations = 0;
    kv::SubscriptionId success, fail, card, spend;
    kv::Ref<QuenlowGames::Economy::EconomyManager> economy;
    const SkillBehaviour* skill = nullptr;
    int skillLeft = 0;
};

LevelWatch::LevelWatch(GameSession& session) : session_(session), state_(std::make_unique<State>()) {
    State& s = *state_;
    // Sinking with the last enemy raises both; the failure's panel lies on top: that is the outcome.
    s.success = GameManager::OnLevelSuccess.Subscribe([this] {
        State& st = *state_;
        if (!st.inLevel || st.outcomePending) return;
        st.outcomePending = true;
        st.current.outcome = "success";
    });
    s.fail = GameManager::OnLevelFail.Subscribe([this] {
        State& st = *state_;
        // Success then fail ends as "fail", fail then success stays "fail", and a repeated fail
        // changes nothing.
        if (!st.inLevel || (st.outcomePending && st.current.outcome != "success")) return;
        st.outcomePending = true;
        st.current.outcome = "fail";
    });
    s.card = UIUpgradable::OnUpgrade.Subscribe([this] {
        if (state_->inLevel) ++state_->current.cards;
    });
}

LevelWatch::~LevelWatch() {
    GameManager::OnLevelSuccess.Unsubscribe(state_->success);
    GameManager::OnLevelFail.Unsubscribe(state_->fail);
    UIUpgradable::OnUpgrade.Unsubscribe(state_->card);
    if (auto* e = state_->economy.Get()) e->onMoneySpend.Unsubscribe(state_->spend);
}

void LevelWatch::Begin() {
    State& s = *state_;
    const std::string scene = session_.CurrentScenePath();
    s.inLevel = IsLevelScene(scene);
    s.outcomePending = false;
    s.current = Autoplay::LevelResult{};
    s.skill = nullptr;
    s.skillLeft = 0;
    if (!s.inLevel) return;
    kv::Runtime& r = session_.Runtime();
    s.current.scene = scene;
    s.current.buildIndex = r.Scenes().empty() ? -1 : r.Scenes().back()->BuildIndex();
    s.current.level = QuenlowGames::LevelSystem::LevelManager::UILevelIndex();
    s.current.enemies = static_cast<int>(r.FindAll<EnemyHealth>().size());
    // The previous subscription goes first, so an economy manager that outlives a scene change
    // does not count each purchase twice.
    if (auto* e = s.economy.Get()) e->onMoneySpend.Unsubscribe(s.spend);
    s.economy = r.FindFirst<QuenlowGames::Economy::EconomyManager>();
    if (auto* e = s.economy.Get()) {
        s.spend = e->onMoneySpend.Subscribe([this] {
            if (state_->inLevel) ++state_->current.purchases;
        });
    }
}

void LevelWatch::Report(const char* outcomeIfNone) {
    State& s = *state_;
    if (!s.inLevel) return;
    if (!s.outcomePending) s.current.outcome = outcomeIfNone;
    // Cleared before the callback runs, so a second Finish finds no level and reports nothing.
    s.inLevel = false;
    if (onFinished_) onFinished_(s.current);
}

void LevelWatch::AfterFrame() {
    State& s = *state_;
    kv::Runtime& r = session_.Runtime();
    const uint64_t activations = session_.Scenes().Activations();
    // On the first activation there is no level to report yet: Report returns at once and Begin
    // starts the first one.
    if (activations != s.activations) {
        // The level was left: what it came to was noted on its last frames.
        s.activations = activations;
        Report("left");
        Begin();
        return;  // its objects have not started yet (an enemy reads as sunk before its health is set)
    }
    if (!s.inLevel) return;
    Autoplay::LevelResult& c = s.current;
    // Time, firing and health stop at the outcome, so the wait on the end panel adds nothing to
    // them. What follows this block keeps being read until the scene is left, and so do the cards
    // and purchases counted by events.
    if (!s.outcomePending) {
        c.seconds += kv::Time::DeltaTime();
        if (auto* guns = r.FindFirst<Combat::PlayerCombatController>(); guns && !guns->CombatController().IsOutOfCombat()) {
            c.firingSeconds += kv::Time::DeltaTime();
            c.firingOnScreenSeconds += kv::Time::DeltaTime();
        }
        if (auto* hp = r.FindFirst<PlayerHealth>()) {
            const auto* data = hp->DamageableData();
            if (data && data->MaxHealth() > 0) {
                c.healthLeft = kv::Mathf::Clamp(static_cast<float>(hp->CurrentHealth()) / static_cast<float>(data->MaxHealth()), 0.0f, 1.0f);
            }
        }
    }
    int alive = 0;
    for (EnemyHealth* e : r.FindAll<EnemyHealth>()) alive += e->IsDead() ? 0 : 1;
    // Counted by subtraction, so an enemy whose object has been removed still counts as sunk: 8 at
    // the start and 3 found alive give 5.
    c.enemiesSunk = c.enemies - alive;
    if (auto* xp = r.FindFirst<PlayerExperienceUser>()) c.playerLevel = xp->Level();
    if (auto* e = s.economy.Get()) c.coins = e->Coins();
    // Skill uses, from the button's count of uses left.
    const auto* button = r.FindFirst<SkillButtonController>();
    const SkillData* data = button ? button->CurrentSkill() : nullptr;
    const SkillBehaviour* skill = data ? data->Skill() : nullptr;
    const int left = skill ? skill->GetRemainingRepeatRate() : 0;
    // The same skill going from 3 uses left to 2 adds 1. A higher count or a different skill adds
    // nothing and only becomes the new starting point.
    if (skill && skill == s.skill && left < s.skillLeft) c.skillsUsed += s.skillLeft - left;
    if (!skill && s.skill) c.skillsUsed += s.skillLeft;  // the last use empties the button
    s.skill = skill;
    s.skillLeft = left;
}

void LevelWatch::Finish() { Report("unfinished"); }

}  // namespace GameCore::Replay
