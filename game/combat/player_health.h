#pragma once
// PlayerHealth: the player's hit points. Regenerates slowly while the player's weapons find nothing to
// attack, and fails the level when the ship sinks.

#include "engine/routines/routine.h"
#include "game/combat/health.h"

namespace GameCore::Combat {
class PlayerCombatController;
}

class PlayerHealth : public GameCore::Combat::Health {
    KV_COMPONENT(PlayerHealth)
public:
    static void Describe(kv::Schema<PlayerHealth>& s);

    /// Fails the level (GameManager::LevelFail). Health calls it once, when the ship dies.
    void Kill() override;

    bool IsHealing() const { return isHealing; }

    /// Finds the player's combat controller on this object.
    void OnCreate() override;
    /// Starts a regeneration routine when out of combat and none is running.
    void OnUpdate() override;

private:
    /// Heals every healInterval seconds, starting timeBeforeHeal seconds in, and ends at the first check
    /// that finds the ship in combat. Combat that starts and ends within one wait goes unnoticed.
    kv::Routine Regenerate();
    bool OutOfCombat() const;

    float timeBeforeHeal = 2;
    float healInterval = 0.5f;
    int healAmount = 1;
    bool isHealing = false;
    kv::Ref<GameCore::Combat::PlayerCombatController> _playerCombatController;
};
