#pragma once
// Combat: stands still, turns to bring the target abeam, and fires while it lies within the arc.

#include "engine/core/placement.h"
#include "game/ai/state.h"
#include "game/combat/combat_controller.h"

namespace GameCore::States {

class EnemyStateMachine;

class CombatState : public QuenlowGames::StateMachine::State {
public:
    /// Allows the controller's attacks.
    CombatState(EnemyStateMachine* stateMachine, GameCore::Combat::CombatController* combatController,
                kv::Placement* transform);

    void UpdateLogic() override;
    /// The first damageable in range, in query order, dead or alive; null when none.
    IDamageable* SeekDamageable();
    /// Degrees to turn about up that bring `target` abeam: 0 abeam, +90 dead ahead, -90 dead astern.
    static float BeamAngle(const kv::Placement& ship, kv::Vec3 target);

private:
    GameCore::Combat::CombatController* combatController;
    kv::Placement* transform;
};

}  // namespace GameCore::States
