#pragma once
// PlayerCombatController: the player's weapons. Each frame its combat controller looks for the first
// living damageable within range, in any direction, and primes every cannon against it.

#include <vector>

#include "engine/core/component.h"
#include "game/combat/combat_controller.h"

namespace GameCore::Combat {

class Cannon;

class PlayerCombatController : public kv::Component {
    KV_COMPONENT(PlayerCombatController)
public:
    static void Describe(kv::Schema<PlayerCombatController>& s);

    GameCore::Combat::CombatController& CombatController() { return combatController; }
    const GameCore::Combat::CombatController& CombatController() const { return combatController; }
    /// Every cannon of the ship (this object and its active descendants) at creation, in hierarchy order.
    const std::vector<Cannon*>& Cannons() const { return cannons; }

    /// Collects the cannons and gives each the controller's target layers.
    void OnCreate() override;
    void OnUpdate() override;

private:
    GameCore::Combat::CombatController combatController;
    std::vector<Cannon*> cannons;
};

}  // namespace GameCore::Combat
