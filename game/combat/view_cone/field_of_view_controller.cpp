/*
 * Copies the ship's firing angle and range into the cone presenter once, at start; later changes
 * to the combat data do not reach the cone through here.
 */
#include "game/combat/view_cone/field_of_view_controller.h"
#include "engine/core/placement.h"

#include "engine/core/scene_object.h"
#include "game/progression/upgradable_ship.h"

namespace GameCore::FX {

void FieldOfViewController::Describe(kv::Schema<FieldOfViewController>& s) {
    s.Field("upgradableShip", &FieldOfViewController::upgradableShip);
    s.Field("combatData", &FieldOfViewController::combatData);
}

void FieldOfViewController::OnCreate() { presenter = Owner().GetComponent<GameCore::FieldOfViewPresenter>(); }

void FieldOfViewController::OnStart() {
    // The ship's own data wins; the authored combatData stays as the fallback when there is no
    // ship or it has none.
    if (upgradableShip && upgradableShip->GetShipCombatData()) combatData = upgradableShip->GetShipCombatData();
    if (!presenter || !combatData) return;
    presenter->viewAngle = combatData->Angle();
    presenter->viewRadius = combatData->Range();
}

void FieldOfViewController::Kill() {
    // The presenter was found on this same object, so the controller is deactivated along with it.
    if (presenter) presenter->Owner().SetActive(false);
}

}  // namespace GameCore::FX
