#include "game/ai/combat_state.h"

#include <cmath>
#include <span>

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
    kv::LayerBits mask = combatController->UseLayers() ? combatController->LayerMask() : kv::LayerBits::All();
    const kv::Vec3 center = transform->Position();
    // A buffer on the stack keeps the search off the heap; only a crowd bigger than it needs the full list.
    constexpr int kBuffer = 32;
    kv::Collider* buffer[kBuffer];
    const int count = kv::Physics::OverlapSphere(center, data->Range(), std::span<kv::Collider*>(buffer), mask);
    for (int i = 0; i < count; ++i) {
        if (auto* d = buffer[i]->Owner().GetComponent<IDamageable>()) return d;
    }
    if (count < kBuffer) return nullptr;
    for (kv::Collider* c : kv::Physics::OverlapSphere(center, data->Range(), mask)) {
        if (auto* d = c->Owner().GetComponent<IDamageable>()) return d;
    }
    return nullptr;
}

float CombatState::BeamAngle(const kv::Placement& ship, kv::Vec3 target) {
    kv::Vec3 d = target - ship.Position();
    float a = kv::Vec3::Angle(d, ship.Forward());
    float b = kv::Vec3::Angle(d, ship.Right());
    float beam = a - 90.0f;
    if (!(b < 90.0f) && d.Length() > 0) beam = -beam;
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
        kv::Quat r = transform->Rotation();
        kv::Quat goal = r * kv::Quat::AngleAxis(beam, kv::Vec3::Up());
        transform->SetRotation(kv::Quat::RotateTowards(r, goal, data->RotationSpeed() * kv::Time::DeltaTime()));
    }
}

}  // namespace GameCore::States
