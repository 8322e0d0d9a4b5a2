/*
 * Fades a hint while a living enemy ship is under or near it on the screen, and brings it back
 * afterwards. Each update, ShipUnder chooses the target, OnUpdate moves shown_ a step towards it,
 * and Apply multiplies the stored alphas by shown_. OnEnable must store the colours before the
 * first Apply.
 */
#include "game/feedback/hint_see_through.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/math/screen_rect.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_rect.h"
#include "game/ai/enemy_health.h"

namespace GameCore {

void HintSeeThrough::Describe(kv::Schema<HintSeeThrough>& s) {
    s.Field("seeThroughAlpha", &HintSeeThrough::seeThroughAlpha);
    s.Field("fadeSeconds", &HintSeeThrough::fadeSeconds);
    s.Field("reach", &HintSeeThrough::reach);
}

void HintSeeThrough::OnEnable() {
    // Colours are read once, while still unfaded. Reading them again after a fade would compound
    // it: an alpha of 0.5 shown at 0.3 becomes 0.15.
    if (graphics_.empty()) {
        graphics_ = Owner().GetComponentsInChildren<kv::UiGraphic>(true);
        for (const kv::UiGraphic* g : graphics_) authored_.push_back(g->color);
    }
    shown_ = ShipUnder() ? seeThroughAlpha : 1.0f;
    Apply();
}

void HintSeeThrough::OnUpdate() {
    const float target = ShipUnder() ? seeThroughAlpha : 1.0f;
    if (shown_ == target) return;
    // The step is scaled to the range travelled: with 0.3 and 0.25 s, 0.7 / 0.25 gives 2.8 a
    // second. Without a positive fadeSeconds, a step of 1 covers it in one frame.
    const float step = fadeSeconds > 0 ? kv::Time::DeltaTime() * (1.0f - seeThroughAlpha) / fadeSeconds : 1.0f;
    shown_ = shown_ < target ? std::min(target, shown_ + step) : std::max(target, shown_ - step);
    Apply();
}

bool HintSeeThrough::ShipUnder() const {
    const kv::UiRect* rect = Owner().GetComponent<kv::UiRect>();
    const kv::Camera* camera = kv::Camera::Main();
    if (!rect || !camera) return false;
    const kv::Canvas* canvas = Owner().GetComponentInParent<kv::Canvas>();
    const float around = reach * (canvas ? canvas->ScaleFactor() : 1.0f);
    const kv::ScreenRect r = rect->GetScreenRect();
    const kv::ScreenRect grown{r.min - kv::Vec2{around, around}, r.max + kv::Vec2{around, around}};
    kv::Runtime::Current().FindAllOf(enemies_);  // kept between frames until the objects change
    for (const EnemyHealth* enemy : enemies_) {
        if (enemy->isDead()) continue;
        const kv::Vec3 s = camera->WorldToScreen(enemy->Place().Position());
        if (s.z >= 0 && grown.Contains({s.x, s.y})) return true;
    }
    return false;
}

void HintSeeThrough::Apply() {
    for (size_t i = 0; i < graphics_.size(); ++i) {
        kv::Rgba c = authored_[i];
        c.a *= shown_;
        graphics_[i]->color = c;
    }
}

}  // namespace GameCore
