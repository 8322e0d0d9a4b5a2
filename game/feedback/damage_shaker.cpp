/*
 * Starts a rotation shake on its own object for each damage event while enabled, with the same
 * strength on all three axes. The tween is linked to the owner object, and without a health
 * reference only direct calls shake.
 */
#include "game/feedback/damage_shaker.h"
#include "engine/core/placement.h"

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
    kv::Tweens::ShakeRotation(Place(), duration, {strength, strength, strength}, 10, 90, true).SetLink(Owner());
}

}  // namespace GameCore::FX
