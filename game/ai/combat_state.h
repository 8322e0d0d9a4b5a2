#pragma once
// Combat: stands still, turns to bring the target abeam, and fires while it lies within the arc.

#include "engine/core/placement.h"
#include "game/ai/state.h"
#include "game/ai/turn_memo.h"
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
    /// What the last UpdateLogic found. Read in the same update it is what a new search would find (nothing
    /// moves for the physics queries within one phase), so the machine's own check reuses it.
    IDamageable* LastFound() const { return lastFound; }
    /// Degrees to turn about up that bring `target` abeam: 0 abeam, +90 dead ahead, -90 dead astern.
    static float BeamAngle(const kv::Placement& ship, kv::Vec3 target);

private:
    GameCore::Combat::CombatController* combatController;
    kv::Placement* transform;
    IDamageable* lastFound = nullptr;
    TurnMemo turns;
};

}  // namespace GameCore::States
