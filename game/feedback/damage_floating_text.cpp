#include "game/feedback/damage_floating_text.h"
#include "engine/core/placement.h"

#include "engine/core/scene_object.h"
#include "engine/math/format.h"

void DamageFloatingText::Describe(kv::Schema<DamageFloatingText>& s) {
    s.Field("onShotEvent", &DamageFloatingText::onShotEvent);
    s.Field("defaultColor", &DamageFloatingText::defaultColor);
    s.Field("critColor", &DamageFloatingText::critColor);
    s.Field("playerCombatData", &DamageFloatingText::playerCombatData);
    s.Field("height", &DamageFloatingText::height);
    s.Field("stagger", &DamageFloatingText::stagger);
}

void DamageFloatingText::OnCreate() { _floatingTextManager = Owner().GetComponent<FloatingText::FloatingTextManager>(); }

void DamageFloatingText::OnEnable() {
    if (onShotEvent) onShotEvent->AddListener(this, &DamageFloatingText::OnShot);
}

void DamageFloatingText::OnDisable() {
    if (onShotEvent) onShotEvent->RemoveListener(this, &DamageFloatingText::OnShot);
}

kv::Rgba DamageFloatingText::ColorFor(const OnShotEventArg& arg) const {
    const bool strong = playerCombatData && arg.damage() > playerCombatData->Damage();
    return !arg.isPlayer && strong ? critColor : defaultColor;
}

void DamageFloatingText::OnShot(OnShotEventArg arg) {
    if (!_floatingTextManager) return;
    flip_ = !flip_;
    const kv::Vec3 at = arg.shootpos() + kv::Vec3{flip_ ? -stagger : stagger, height, 0};
    _floatingTextManager->SpawnText(kv::FormatFixed(arg.damage(), 1), at, ColorFor(arg));
}
