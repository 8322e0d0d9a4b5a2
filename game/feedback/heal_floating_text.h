/*
 * Declares a component that listens to PlayerHealth only while it is enabled and draws through a
 * FloatingTextManager on the same object.
 */
#pragma once
// HealFloatingText: "+" and the healed amount, floated above the player's ship.

#include "engine/core/component.h"
#include "engine/math/rgba.h"
#include "game/combat/player_health.h"
#include "game/libraries/floating_text/floating_text_manager.h"

class HealFloatingText : public kv::Component {
    KV_COMPONENT(HealFloatingText)
public:
    static void Describe(kv::Schema<HealFloatingText>& s);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnHeal(int amount);

    // Added to the ship's y position, in world units; scenes can override it through Describe.
    float height = 2;
    kv::Rgba color = kv::Rgba::White();
    // Both references are looked up once in OnCreate and are not scene fields, so Describe leaves
    // them out.
    kv::Ref<FloatingText::FloatingTextManager> _floatingTextManager;
    kv::Ref<PlayerHealth> _playerHealth;
};
