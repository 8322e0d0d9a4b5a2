/*
 * Runs one frame of an enemy's fight: look for a target, fire if the arc allows it, then turn the
 * ship. The search result is kept in lastFound, which the state machine reads after the update.
 * The controller is shared with that machine and holds the combat data and the permission to
 * attack.
 */
#include "game/ai/combat_state.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/ai/enemy_state_machine.h"

namespace GameCore::States {

CombatState::CombatState(EnemyStateMachine* machine, GameCore::Combat::CombatController* controller,
                         kv::Placement* ship) :
    State(machine), combatController(controller), transform(ship) {
    combatController->SetCanAttack(true);
}

IDamageable* CombatState::SeekDamageable() {
    const ShipCombatData* data = combatController->CombatData();
    if (!data) return nullptr;
    // Dead or alive: the state machine leaves a dead target to UpdateLogic, which does not fire at it.
    return combatController->FirstDamageableInRange(transform->Position(), data->Range(), false);
}

float CombatState::BeamAngle(const kv::Placement& ship, kv::Vec3 target) {
    kv::Vec3 d = target - ship.Position();
    float a = kv::Vec3::Angle(d, ship.Forward());
    float b = kv::Vec3::Angle(d, ship.Right());
    float beam = a - 90.0f;
    // Angles to the forward axis cannot tell left from right, so the right axis gives the sign. At
    // 45 degrees off the bow, a target to the right gives -45 and one to the left +45. Dead ahead
    // b is 90, so -90 becomes +90.
    if (!(b < 90.0f) && d.Length() > 0) beam = -beam;
    return beam;
}

void CombatState::UpdateLogic() {
    IDamageable* t = lastFound = SeekDamageable();
    if (!t) return;
    // Needs no null check: the search above finds nothing without data.
    const ShipCombatData* data = combatController->CombatData();
    float beam = BeamAngle(*transform, t->Placement().Position());
    // Tested before the turn below, so the shot is judged on the heading the frame began with.
    if (std::fabs(beam) < data->Angle() && combatController->CanAttack() && !t->IsDead()) {
        combatController->Attack(*t);
    }
    if (beam != 0 && !std::isnan(beam)) {
        kv::Quat r = transform->Rotation();
        kv::Quat goal = r * kv::Quat::AngleAxis(beam, kv::Vec3::Up());
        // Caps the turn by frame time: a speed of 60 over 0.02 seconds allows at most 1.2.
        transform->SetRotation(kv::Quat::RotateTowards(r, goal, data->RotationSpeed() * kv::Time::DeltaTime()));
    }
}

}  // namespace GameCore::States
