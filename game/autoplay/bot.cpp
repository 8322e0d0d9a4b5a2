#include "game/autoplay/bot.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/ui/joystick.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_rect.h"
#include "game/ai/enemy_health.h"
#include "game/combat/box_collectible.h"
#include "game/combat/player_combat_controller.h"
#include "game/combat/player_health.h"
#include "game/game_flow/game_manager.h"
#include "game/game_flow/menu_panel_manager.h"
#include "game/level_system/level_loader.h"
#include "game/level_system/level_manager.h"
#include "game/player/player_movement.h"
#include "game/progression/player_experience_user.h"
#include "game/skills/skill_button_controller.h"

namespace GameCore::Autoplay {
namespace {
using QuenlowGames::LevelSystem::LevelLoader;
using QuenlowGames::LevelSystem::LevelManager;

kv::Vec3 Flat(kv::Vec3 v) { return {v.x, 0, v.z}; }

kv::Vec3 Turn(kv::Vec3 dir, float degrees) { return kv::Quat::AngleAxis(degrees, kv::Vec3::Up()) * dir; }

bool IsLevelScene(const std::string& path) {
    return !path.empty() && path.find("Transition") == std::string::npos && path.find("transition") == std::string::npos;
}
}  // namespace

Bot::Bot(GameSession& session) : session_(session), obstacles_(kv::Layers::Mask({"Obstacle"})) {
    successId_ = GameManager::OnLevelSuccess.Subscribe([this] {
        if (levelActive_ && !outcomePending_) {
            outcomePending_ = true;
            current_.outcome = "success";
        }
    });
    failId_ = GameManager::OnLevelFail.Subscribe([this] {
        if (levelActive_ && !outcomePending_) {
            outcomePending_ = true;
            current_.outcome = "fail";
        }
    });
}

Bot::~Bot() {
    GameManager::OnLevelSuccess.Unsubscribe(successId_);
    GameManager::OnLevelFail.Unsubscribe(failId_);
}

void Bot::EnterLevelIfNew() {
    std::string scene = session_.CurrentScenePath();
    if (awaitingLoad_) {
        if (session_.Scenes().PendingCount() > 0) sawLoad_ = true;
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
    current_.scene = scene;
    current_.buildIndex = session_.Runtime().Scenes().empty() ? -1 : session_.Runtime().Scenes().back()->BuildIndex();
    current_.level = LevelManager::UILevelIndex();
    current_.enemies = static_cast<int>(session_.Runtime().FindAll<EnemyHealth>().size());
    circleSign_ = (current_.level % 2 == 0) ? 1 : -1;
}

void Bot::Tap(kv::Vec2 at) {
    auto& in = session_.Input();
    in.FeedPointerDown(at);
    in.FeedPointerUp(at);
}

void Bot::Release() {
    if (!holding_) return;
    session_.Input().FeedPointerUp(holdCenter_);
    holding_ = false;
}

bool Bot::PressVisibleButton() {
    for (kv::UiButton* b : session_.Runtime().FindAll<kv::UiButton>()) {
        if (!b->IsActiveAndEnabled() || !b->Interactable()) continue;
        if (b->Owner().GetComponent<SkillButtonController>()) continue;  // not a panel button
        if (auto* rect = b->Owner().GetComponent<kv::UiRect>()) {
            Tap(rect->GetScreenRect().Center());
            return true;
        }
    }
    return false;
}

void Bot::Finish(const std::string& outcome) {
    current_.outcome = outcome;
    int alive = 0;
    for (EnemyHealth* e : session_.Runtime().FindAll<EnemyHealth>()) alive += e->IsDead() ? 0 : 1;
    current_.enemiesSunk = current_.enemies - alive;
    if (auto* xp = session_.Runtime().FindFirst<PlayerExperienceUser>()) current_.playerLevel = xp->Level();
    if (auto* hp = session_.Runtime().FindFirst<PlayerHealth>()) {
        const auto* data = hp->DamageableData();
        if (data && data->MaxHealth() > 0) {
            current_.healthLeft = kv::Mathf::Clamp(static_cast<float>(hp->CurrentHealth()) / static_cast<float>(data->MaxHealth()), 0.0f, 1.0f);
        }
    }
    if (onFinished_) onFinished_(current_);
    levelActive_ = false;
    awaitingLoad_ = true;
}

void Bot::BeforeFrame(double dt) {
    // Before anything else: the old scene is still loaded and would pass for the level.
    if (auto* loader = session_.Runtime().FindFirst<LevelLoader>(); loader && loader->ShowsLoadError()) {
        Release();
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
    if (session_.Runtime().FindFirst<MenuPanelManager>()) {
        Release();
        Tap(session_.Input().ScreenSize() * 0.5f);
        return;
    }
    if (outcomePending_) {
        Release();
        waitAfterOutcome_ += dt;
        // A moment on the panel, as a player would take, then its button.
        if (waitAfterOutcome_ > 1.0 && PressVisibleButton()) Finish(current_.outcome);
        return;
    }
    current_.seconds += kv::Time::DeltaTime();
    MeasureFiring(kv::Time::DeltaTime());
    if (current_.seconds > maxSeconds_) {
        Release();
        Finish("timeout");
        if (auto* loader = session_.Runtime().FindFirst<LevelLoader>()) LevelManager::LoadScene(*loader);
        return;
    }
    Steer();
}

kv::Vec3 Bot::ChooseHeading(kv::Vec3 from, kv::Vec3 target, float range) const {
    kv::Vec3 to = Flat(target - from);
    float d = to.Length();
    if (d < 1e-3f) return kv::Vec3::Forward();
    kv::Vec3 radial = to / d;
    kv::Vec3 dir = radial;
    if (range > 0) {
        // Circle at well inside cannon range: the guns bear on the way round and the ship keeps moving.
        float ring = range * 0.65f;
        float pull = kv::Mathf::Clamp((d - ring) / 3.0f, -1.0f, 1.0f);
        kv::Vec3 tangent{radial.z * static_cast<float>(circleSign_), 0, -radial.x * static_cast<float>(circleSign_)};
        dir = d > ring + 6 ? radial : (tangent + radial * pull).Normalized();
    }
    // Around obstacles: the first of a fan of headings whose way ahead is clear.
    static const float kFan[] = {0, 30, -30, 60, -60, 90, -90, 120, -120, 150, -150, 180};
    kv::Vec3 eye = from + kv::Vec3{0, 0.5f, 0};
    for (float a : kFan) {
        kv::Vec3 candidate = Turn(dir, a);
        if (!kv::Physics::Raycast(eye, candidate, 7.0f, obstacles_)) return candidate;
    }
    return dir;
}

// The cannons' target as the player's controller picks it (the first living damageable of its query),
// seen through the main camera: is the ship being fired at on the screen?
void Bot::MeasureFiring(double dt) {
    auto* pcc = session_.Runtime().FindFirst<Combat::PlayerCombatController>();
    if (!pcc || dt <= 0) return;
    const Combat::CombatController& cc = pcc->CombatController();
    if (cc.IsOutOfCombat() || !cc.CombatData()) return;
    const kv::Vec3 me = pcc->Place().Position();
    const auto shapes = kv::Physics::OverlapSphere(me, cc.CombatData()->Range(),
                                                   cc.UseLayers() ? cc.LayerMask() : kv::LayerBits::All());
    for (kv::Collider* shape : shapes) {
        auto* target = shape->Owner().GetComponent<IDamageable>();
        if (!target || target->IsDead()) continue;
        current_.firingSeconds += dt;
        const kv::Camera* camera = kv::Camera::Main();
        if (!camera) return;
        const kv::Vec3 s = camera->WorldToScreen(target->Placement().Position());
        const kv::Vec2 size = camera->ScreenSize();
        if (s.z > 0 && s.x >= 0 && s.x <= size.x && s.y >= 0 && s.y <= size.y) current_.firingOnScreenSeconds += dt;
        return;
    }
}

void Bot::Steer() {
    auto* movement = session_.Runtime().FindFirst<Movement::PlayerMovement>();
    auto* stick = session_.Runtime().FindFirst<kv::Joystick>();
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
    for (EnemyHealth* e : session_.Runtime().FindAll<EnemyHealth>()) {
        if (e->IsDead()) continue;
        float d = (Flat(e->Place().Position() - me)).Length();
        if (d < best) {
            best = d;
            target = e->Place().Position();
            fight = true;
        }
    }
    for (BoxCollectible* box : session_.Runtime().FindAll<BoxCollectible>()) {
        if (box->IsCollected()) continue;
        float d = (Flat(box->Place().Position() - me)).Length();
        if (d * 2.5f < best) {
            best = d;
            target = box->Place().Position();
            fight = false;
        }
    }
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
    in.FeedPointerMove(holdCenter_ + kv::Vec2{heading.x, heading.z} * reach);
    if (trace_ && current_.seconds >= nextTrace_) {
        nextTrace_ = current_.seconds + 1.0;
        auto* hp = movement->Owner().GetComponent<PlayerHealth>();
        std::fprintf(stderr, "[bot] t=%.1f ship=(%.1f,%.1f) hp=%d target=(%.1f,%.1f) dist=%.1f fight=%d stick=(%.2f,%.2f)\n",
                     current_.seconds, me.x, me.z, hp ? hp->CurrentHealth() : -1, target.x, target.z, best, fight ? 1 : 0,
                     stick->Horizontal(), stick->Vertical());
    }
}

}  // namespace GameCore::Autoplay
