#include "game/combat/player_combat_controller.h"

#include "engine/core/scene_object.h"
#include "game/combat/cannon.h"

namespace GameCore::Combat {

void PlayerCombatController::Describe(kv::Schema<PlayerCombatController>& s) {
    s.Field("combatController", &PlayerCombatController::combatController);
}

void PlayerCombatController::OnCreate() {
    // Attack drives the controller's own authored list; this one only hands out the target layers.
    cannons = Owner().GetComponentsInChildren<Cannon>();
    for (Cannon* cannon : cannons) cannon->SetDamagableLayer(combatController.LayerMask());
}

void PlayerCombatController::OnUpdate() { combatController.OnUpdate(Place()); }

}  // namespace GameCore::Combat
