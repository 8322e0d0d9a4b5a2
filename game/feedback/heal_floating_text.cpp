/*
 * Turns the player's heal event into a floating text. The manager comes from this component's own
 * object and the player's health from a search at creation, so both are resolved before OnEnable
 * subscribes. Either may be absent, in which case no text appears.
 */
#include "game/feedback/heal_floating_text.h"
#include "engine/core/placement.h"

#include <string>

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"

void HealFloatingText::Describe(kv::Schema<HealFloatingText>& s) {
    s.Field("height", &HealFloatingText::height);
    s.Field("color", &HealFloatingText::color);
}

void HealFloatingText::OnCreate() {
    _floatingTextManager = Owner().GetComponent<FloatingText::FloatingTextManager>();
    _playerHealth = kv::FindFirst<PlayerHealth>();
}

void HealFloatingText::OnEnable() {
    if (_playerHealth) _playerHealth->onHeal.Subscribe(this, &HealFloatingText::OnHeal);
}

void HealFloatingText::OnDisable() {
    if (_playerHealth) _playerHealth->onHeal.Unsubscribe(this, &HealFloatingText::OnHeal);
}

void HealFloatingText::OnHeal(int amount) {
    if (!_floatingTextManager || !_playerHealth) return;
    // The place is read at the moment of the heal: with the ship at y = 1 and a height of 2, the
    // text spawns at y = 3.
    const kv::Vec3 at = _playerHealth->Place().Position() + kv::Vec3{0, height, 0};
    _floatingTextManager->SpawnText("+" + std::to_string(amount), at, color);
}
