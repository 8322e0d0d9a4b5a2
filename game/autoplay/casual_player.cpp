#include "game/autoplay/casual_player.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/autoplay/bot_sight.h"
#include "game/autoplay/bot_steering.h"
#include "game/skills/dash_behaviour.h"
#include "game/skills/mine_behaviour.h"
#include "game/skills/missile_behaviour.h"
#include "game/skills/skill_data.h"

namespace GameCore::Autoplay {
namespace {

enum Kind { kEnemy, kMarker, kBox, kPickup, kNone };

constexpr float kDegrees = 57.29578f;

// The thumb as a spring that is not quite damped enough: it swings about a quarter past a new heading
// and settles within a second.
constexpr float kThumbFrequency = 6;  // radians per second
constexpr float kThumbDamping = 0.4f;
// The wander of the aim: drifts back toward the wanted heading over kWanderSeconds, about 14 degrees off
// it on average.
constexpr float kWanderSeconds = 1.5f;
constexpr float kWanderStrength = 16;
// No headway: less than kHeadway units in kStuckSeconds with the thumb down.
constexpr float kHeadway = 1.5f;
constexpr double kStuckSeconds = 2.0;
constexpr double kGlanceSeconds = 0.1;

float Wrap180(float degrees) {
    degrees = std::fmod(degrees + 180.0f, 360.0f);
    if (degrees < 0) degrees += 360.0f;
    return degrees - 180.0f;
}

}  // namespace

void CasualPlayer::BeginLevel() {
    kept_ = 0;
    aiming_ = false;
    rate_ = 0;
    wander_ = 0;
    down_ = false;
    liftUntil_ = nextLift_ = 0;
    headwayAt_ = detourUntil_ = 0;
    headwayFrom_ = {};
    avoid_ = 0;
    nextGlance_ = 0;
    skill_ = nullptr;
    forgotten_ = false;
    skillAt_ = 0;
}

float CasualPlayer::Normal() { return hand_.Range(-1.0f, 1.0f) + hand_.Range(-1.0f, 1.0f) + hand_.Range(-1.0f, 1.0f); }

void CasualPlayer::Remember(const View& view) {
    newest_ = (newest_ + 1) % views_.size();
    kept_ = std::min(kept_ + 1, views_.size());
    views_[newest_] = view;
}

void CasualPlayer::Look(const BotSight& sight, double now) {
    newest_ = (newest_ + 1) % views_.size();
    kept_ = std::min(kept_ + 1, views_.size());
    View& v = views_[newest_];
    v.at = now;
    v.ship = false;
    v.enemies.clear();
    v.markers.clear();
    v.boxes.clear();
    v.pickups.clear();
    auto* ship = BotSight::First(sight.ships);
    const kv::Camera* camera = kv::Camera::Main();
    if (!ship || !camera) return;
    v.ship = true;
    v.me = ship->Place().Position();
    v.forward = ship->Place().Forward();
    if (auto* gun = BotSight::First(sight.guns)) {
        if (auto* data = gun->CombatController().CombatData()) v.range = data->Range();
    }
    const kv::Vec2 size = camera->ScreenSize();
    auto onScreen = [&](kv::Vec3 p) {
        const kv::Vec3 s = camera->WorldToScreen(p);
        return s.z > 0 && s.x >= 0 && s.x <= size.x && s.y >= 0 && s.y <= size.y;
    };
    for (EnemyHealth* e : sight.enemies) {
        if (!e->IsDead() && onScreen(e->Place().Position())) v.enemies.push_back(e->Place().Position());
    }
    for (BoxCollectible* box : sight.boxes) {
        if (!box->IsCollected() && onScreen(box->Place().Position())) v.boxes.push_back(box->Place().Position());
    }
    for (SkillCollectible* pickup : sight.pickups) {
        if (!pickup->IsCollected() && onScreen(pickup->Place().Position())) v.pickups.push_back(pickup->Place().Position());
    }
    // A marker says only which way: the point of the sea under it, at the screen's edge.
    for (EnemyIndicatorController* markers : sight.markers) {
        for (size_t i = 0; i < markers->TrackedCount(); ++i) {
            kv::UiRect* marker = markers->Marker(i);
            if (!marker || !marker->Owner().ActiveInHierarchy()) continue;
            const kv::Ray ray = camera->ScreenPointToRay(marker->GetScreenRect().Center());
            if (ray.direction.y < -1e-3f) {
                v.markers.push_back(ray.GetPoint(-ray.origin.y / ray.direction.y));
            } else {
                v.markers.push_back(v.me + Flat(ray.direction).Normalized() * 60.0f);
            }
        }
    }
}

const CasualPlayer::View& CasualPlayer::Latest() const {
    static const View none;
    return kept_ > 0 ? views_[newest_] : none;
}

const CasualPlayer::View* CasualPlayer::Seen(double now) const {
    const View* oldest = nullptr;
    for (size_t k = 0; k < kept_; ++k) {
        const View& v = views_[(newest_ + views_.size() - k) % views_.size()];
        if (v.at <= now - kReaction + 1e-9) return &v;
        oldest = &v;
    }
    return oldest;
}

CasualPlayer::Thumb CasualPlayer::Steer(double now, double dt, kv::LayerBits obstacles) {
    Thumb thumb;
    const View* v = Seen(now);
    if (!v || !v->ship) {
        down_ = false;
        return thumb;
    }
    // Now and then the thumb comes off the screen for a moment.
    if (now >= nextLift_) {
        if (nextLift_ > 0) liftUntil_ = now + hand_.Range(0.2f, 0.7f);
        nextLift_ = now + hand_.Range(6.0f, 20.0f);
    }
    if (now < liftUntil_) {
        down_ = false;
        return thumb;
    }
    // Stuck against something: off to one side for a moment, as a thumb would try.
    if (!down_ || Flat(v->me - headwayFrom_).Length() > kHeadway) {
        headwayFrom_ = v->me;
        headwayAt_ = now;
    } else if (now - headwayAt_ > kStuckSeconds) {
        detour_ = (hand_.Value() < 0.5f ? -1.0f : 1.0f) * hand_.Range(90.0f, 150.0f);
        detourUntil_ = now + hand_.Range(1.0f, 2.5f);
        headwayAt_ = now;
    }
    if (!down_) {
        // Low on the screen, left of the skill button, a little elsewhere each time.
        landing_ = {hand_.Range(0.32f, 0.62f), hand_.Range(0.2f, 0.38f)};
        reach_ = hand_.Range(0.55f, 1.0f);
        down_ = true;
    }

    // What to steer at: the nearest enemy on screen, else the nearest marker; a box much nearer, or a pickup
    // within easy reach, before either.
    Kind kind = kNone;
    kv::Vec3 target{};
    float best = std::numeric_limits<float>::max();
    auto distance = [&](kv::Vec3 p) { return Flat(p - v->me).Length(); };
    for (kv::Vec3 p : v->enemies) {
        if (const float d = distance(p); d < best) {
            best = d;
            target = p;
            kind = kEnemy;
        }
    }
    if (kind == kNone) {
        for (kv::Vec3 p : v->markers) {
            if (const float d = distance(p); d < best) {
                best = d;
                target = p;
                kind = kMarker;
            }
        }
    }
    for (kv::Vec3 p : v->boxes) {
        if (const float d = distance(p); d * 2.5f < best) {
            best = d;
            target = p;
            kind = kBox;
        }
    }
    for (kv::Vec3 p : v->pickups) {
        if (const float d = distance(p); d < 25 && d * 2.0f < best) {
            best = d;
            target = p;
            kind = kPickup;
        }
    }
    // A person keeps to the ship they were after until another is much nearer.
    if (aiming_ && aimIsEnemy_ && kind == kEnemy) {
        for (kv::Vec3 p : v->enemies) {
            if (Flat(p - aim_).Length() < 4 && distance(p) <= best * 1.5f) {
                target = p;
                break;
            }
        }
    }
    if (kind != kNone) {
        const bool same = aiming_ && aimIsEnemy_ == (kind == kEnemy) && Flat(target - aim_).Length() < 4;
        if (!same && kind == kEnemy) {
            ringShare_ = hand_.Range(0.45f, 0.85f);
            circleSign_ = hand_.Value() < 0.5f ? -1 : 1;
        }
        aiming_ = true;
        aimIsEnemy_ = kind == kEnemy;
        aim_ = target;
        kv::Vec3 to = Flat(target - v->me);
        const float d = to.Length();
        kv::Vec3 dir = d > 1e-3f ? to / d : Flat(v->forward).Normalized();
        if (kind == kEnemy) {
            const float ring = v->range * ringShare_;
            const float pull = kv::Mathf::Clamp((d - ring) / 4.0f, -1.0f, 1.0f);
            const float sign = static_cast<float>(circleSign_);
            const kv::Vec3 tangent{dir.z * sign, 0, -dir.x * sign};
            if (d <= ring + 6) dir = (tangent + dir * pull).Normalized();
        }
        if (now < detourUntil_) dir = Turn(dir, detour_);
        if (now >= nextGlance_) {
            avoid_ = ClearTurn(v->me, dir, obstacles);
            nextGlance_ = now + kGlanceSeconds;
        }
        dir = Turn(dir, avoid_);
        wanted_ = std::atan2(dir.x, dir.z) * kDegrees;
    } else if (now < detourUntil_ && detour_ != 0) {
        wanted_ = Wrap180(wanted_ + detour_);
        detour_ = 0;  // once: the thumb then stays there
    }
    // With nothing in sight the thumb stays where it was.

    const float step = static_cast<float>(std::min(dt, 0.1));
    wander_ += -wander_ / kWanderSeconds * step + kWanderStrength * std::sqrt(step) * Normal();
    const float error = Wrap180(wanted_ + wander_ - angle_);
    rate_ += (kThumbFrequency * kThumbFrequency * error - 2 * kThumbDamping * kThumbFrequency * rate_) * step;
    angle_ = Wrap180(angle_ + rate_ * step);

    thumb.down = true;
    thumb.landing = landing_;
    thumb.push = kv::Vec2{std::sin(angle_ / kDegrees), std::cos(angle_ / kDegrees)} * reach_;
    return thumb;
}

bool CasualPlayer::WantsSkill(double now, const SkillBehaviour* held, kv::LayerBits obstacles) {
    if (held != skill_) {
        skill_ = held;
        if (held) {
            forgotten_ = hand_.Value() < 0.3f;
            skillAt_ = now + hand_.Range(1.5f, 5.0f);
        }
    }
    if (!held || forgotten_ || now < skillAt_) return false;
    const View* v = Seen(now);
    if (!v || !v->ship) return false;
    // The nearest enemy in sight, and whether it lies behind or ahead.
    float nearest = std::numeric_limits<float>::max();
    bool behind = false, ahead = false;
    const kv::Vec3 forward = Flat(v->forward).Normalized();
    for (kv::Vec3 p : v->enemies) {
        const kv::Vec3 to = Flat(p - v->me);
        const float d = to.Length();
        if (d >= nearest) continue;
        nearest = d;
        const float along = d > 1e-3f ? kv::Vec3::Dot(to / d, forward) : 0;
        behind = along < 0.2f;
        ahead = along > 0.85f;
    }
    bool use = false;
    if (dynamic_cast<const MissileBehaviour*>(held)) {
        use = nearest < 45;
    } else if (dynamic_cast<const MineBehaviour*>(held)) {
        use = nearest < 11 && behind;
    } else if (dynamic_cast<const DashBehaviour*>(held)) {
        use = ahead && nearest > v->range + 6 &&
              !kv::Physics::Raycast(v->me + kv::Vec3{0, 0.5f, 0}, forward, 12.0f, obstacles);
    }
    // Late again for the next use.
    if (use) skillAt_ = now + hand_.Range(2.0f, 6.0f);
    return use;
}

}  // namespace GameCore::Autoplay
