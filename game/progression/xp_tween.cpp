/*
 * Plays the visual side of an experience gain. OnExpGained takes an icon from the pool and tweens
 * it across the screen; Arrive returns it, starts the bar's pulse and raises OnTweenFinished for
 * listeners. OnCreate must run first, since it finds the event source and records the bar's size.
 */
#include "game/progression/xp_tween.h"
#include "engine/core/placement.h"

#include <stdexcept>

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_service.h"
#include "game/libraries/utilities/screen_point.h"

namespace GameCore {

using QuenlowGames::Utils::ScreenPoint;

void XPTween::Describe(kv::Schema<XPTween>& s) {
    PoolBase<XPImage>::Describe(s);
    s.Field("xpBarIcon", &XPTween::xpBarIcon);
    s.Field("xpBar", &XPTween::xpBar);
}

void XPTween::OnCreate() {
    playerExperienceUser = kv::FindFirst<PlayerExperienceUser>();
    if (playerExperienceUser) playerPlacement = &playerExperienceUser->Place();
    mainCamera = kv::Camera::Main();
    // Recorded before any pulse, as PulseTo multiplies this size and would otherwise build on an
    // already enlarged bar.
    if (xpBar) barSize_ = xpBar->size;
}

void XPTween::OnStart() {
    InitPool();
    if (Count() == 0) throw std::logic_error(Owner().Path() + ": XPTween field 'initialCount' must be at least 1");
}

void XPTween::OnEnable() {
    if (playerExperienceUser) playerExperienceUser->OnExpGained.Subscribe(this, &XPTween::OnExpGained);
}

void XPTween::OnDisable() {
    if (playerExperienceUser) playerExperienceUser->OnExpGained.Unsubscribe(this, &XPTween::OnExpGained);
}

void XPTween::OnExpGained() {
    if (Count() == 0 || !playerExperienceUser || !xpBarIcon) return;
    // Looks again for a main camera if none was there at creation; without one the flight starts
    // at the screen origin.
    if (!mainCamera) mainCamera = kv::Camera::Main();
    const kv::Vec3 s = mainCamera ? mainCamera->WorldToScreen(playerExperienceUser->Place().Position()) : kv::Vec3{};
    XPImage& icon = Get(kv::Vec3{s.x, s.y, 0});
    kv::UiRect* rect = icon.Owner().GetComponent<kv::UiRect>();
    if (!rect) return;
    ScreenPoint::Place(*rect, {s.x, s.y});
    // Read once per flight, so an icon under way does not follow a bar that moves.
    const kv::Vec2 target = ScreenPoint::Of(*xpBarIcon);
    XPImage* flying = &icon;
    kv::Tweens::To([rect] { return ScreenPoint::Of(*rect); }, [rect](kv::Vec2 p) { ScreenPoint::Place(*rect, p); },
                   target, 0.5f, &icon.Owner())
        .SetEase(kv::Ease::InSine)
        .OnComplete([this, flying] { Arrive(flying); });
}

void XPTween::Arrive(XPImage* icon) {
    // Back in the pool before the event is raised, so listeners find the icon already released.
    Release(icon);
    if (xpBar) PulseTo(1.05f, true);
    OnTweenFinished.Raise();
}

// Grows a bar 200 wide to 210 in 0.1 s, then calls itself with 1.0 and thenBack false, which ends
// the chain. Each tween starts from pulse_, so overlapping pulses join without a jump.
void XPTween::PulseTo(float scale, bool thenBack) {
    kv::UiRect* bar = xpBar.Get();
    if (!bar) return;
    // The bar's rect has no scale of its own: the pulse grows its size about its pivot.
    kv::Tween t = kv::Tweens::To([this] { return pulse_; },
                                 [this](float k) {
                                     pulse_ = k;
                                     if (xpBar) xpBar->size = barSize_ * k;
                                 },
                                 scale, 0.1f, &bar->Owner());
    if (thenBack) t.OnComplete([this] { PulseTo(1.0f, false); });
}

}  // namespace GameCore
