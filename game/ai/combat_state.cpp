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
    State(machine, HasOwnPhysics<CombatState>()), combatController(controller), transform(ship) {
    combatController->SetCanAttack(true);
}

IDamageable* CombatState::SeekDamageable() {
    const ShipCombatData* data = combatController->CombatData();
    if (!data) return nullptr;
    // Dead or alive: the state machine leaves a dead target to UpdateLogic, which does not fire at it.
    return combatController->FirstDamageableInRange(transform->Position(), data->Range(), false);
}

namespace {
// Vec3::Angle(d, right) < 90, with the arc cosine only where the sign of the dot product does not settle
// it: for vectors too short to have a direction (the angle is then 0) and for d within a hair of the
// beam, where the angle's rounding to a float decides.
bool LessThanARightAngle(kv::Vec3 d, kv::Vec3 right) {
    const double dot = double(d.x) * right.x + double(d.y) * right.y + double(d.z) * right.z;
    const double dd = double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z;
    const double rr = double(right.x) * right.x + double(right.y) * right.y + double(right.z) * right.z;
    if (dd > 1e-8 && rr > 1e-8) {
        if (dot <= 0) return false;                     // the angle's cosine is 0 or less: 90 or more
        if (dot * dot > 1e-10 * dd * rr) return true;  // a cosine above 1e-5 is well short of 90
    }
    return kv::Vec3::Angle(d, right) < 90.0f;
}


// Vec3::Angle(d, forward), without the roots and the arc cosine for a target abeam, where a ship that has
// turned to it stays: an angle whose cosine is within 6.48e-8 of 0 is within 3.72e-6 degrees of 90, less
// than half a float's step there (3.81e-6), so it rounds to 90 itself (the last cosine that does is 6.66e-8).
float AngleToTheBow(kv::Vec3 d, kv::Vec3 forward) {
    const double dot = double(d.x) * forward.x + double(d.y) * forward.y + double(d.z) * forward.z;
    const double dd = double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z;
    const double ff = double(forward.x) * forward.x + double(forward.y) * forward.y + double(forward.z) * forward.z;
    if (dd > 1e-8 && ff > 1e-8 && dot * dot < 4.2e-15 * dd * ff) return 90.0f;
    return kv::Vec3::Angle(d, forward);
}


// q * Forward() and q * Right(), with the products by the axes' zeros and ones left out: the same sums in
// the same order, so the same floats (but for the sign of a zero, which nothing above can tell).
kv::Vec3 ForwardOf(kv::Quat q) {
    const float tx = q.y * 2.0f, ty = -q.x * 2.0f;
    return {tx * q.w - q.z * ty, ty * q.w + q.z * tx, 1.0f + (q.x * ty - q.y * tx)};
}
kv::Vec3 RightOf(kv::Quat q) {
    const float ty = q.z * 2.0f, tz = -q.y * 2.0f;
    return {1.0f + (q.y * tz - q.z * ty), ty * q.w - q.x * tz, tz * q.w + q.x * ty};
}
}  // namespace

float CombatState::BeamAngle(const kv::Placement& ship, kv::Vec3 target) {
    const kv::Vec3 d = target - ship.Position();
    const kv::Quat r = ship.Rotation();
    const float a = AngleToTheBow(d, ForwardOf(r));
    float beam = a - 90.0f;
    if (!LessThanARightAngle(d, RightOf(r)) && d.Length() > 0) beam = -beam;
    return beam;
}

void CombatState::UpdateLogic() {
    IDamageable* t = lastFound = SeekDamageable();
    if (!t) return;
    const ShipCombatData* data = combatController->CombatData();
    float beam = BeamAngle(*transform, t->Placement().Position());
    if (std::fabs(beam) < data->Angle() && combatController->CanAttack() && !t->IsDead()) {
        combatController->Attack(*t);
    }
    if (beam != 0 && !std::isnan(beam)) {
        transform->SetRotation(turns.Toward(transform->Rotation(), beam, data->RotationSpeed() * kv::Time::DeltaTime()));
    }
}

}  // namespace GameCore::States
