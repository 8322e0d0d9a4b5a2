#include "game/feedback/damage_shaker.h"
#include "engine/core/placement.h"

#include "engine/render/render_system.h"
#include "engine/tween/tween_service.h"

namespace GameCore::FX {

void DamageShaker::Describe(kv::Schema<DamageShaker>& s) {
    s.Field("health", &DamageShaker::health);
    s.Field("duration", &DamageShaker::duration);
    s.Field("strength", &DamageShaker::strength);
}

void DamageShaker::OnEnable() {
    if (health) health->onDamageTaken.Subscribe(this, &DamageShaker::Shake);
}

void DamageShaker::OnDisable() {
    if (health) health->onDamageTaken.Unsubscribe(this, &DamageShaker::Shake);
}

void DamageShaker::Shake() {
    // Only seen: while nothing draws the frames the shake still takes its random numbers, in its turn,
    // and ends on the rotation it started from, but writes nothing in between.
    kv::Tweens::ShakeRotation(Place(), duration, {strength, strength, strength}, 10, 90, true)
        .SetLink(Owner())
        .SetEndsOnly(!kv::RenderSystem::CurrentDraws());
}

}  // namespace GameCore::FX
