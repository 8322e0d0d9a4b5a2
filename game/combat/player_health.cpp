/*
 * Heals the player through one routine at a time. OnUpdate starts it once the combat controller
 * reports no combat, and isHealing, set and cleared inside Regenerate, keeps later frames from
 * starting another.
 */
#include "game/combat/player_health.h"

#include "engine/core/scene_object.h"
#include "game/combat/player_combat_controller.h"
#include "game/game_flow/game_manager.h"

using GameCore::Combat::PlayerCombatController;

void PlayerHealth::Describe(kv::Schema<PlayerHealth>& s) {
    Health::Describe(s);
    s.Field("timeBeforeHeal", &PlayerHealth::timeBeforeHeal);
    s.Field("healInterval", &PlayerHealth::healInterval);
    s.Field("healAmount", &PlayerHealth::healAmount);
}

void PlayerHealth::Kill() { GameCore::GameManager::LevelFail(); }

void PlayerHealth::OnCreate() { _playerCombatController = Owner().GetComponent<PlayerCombatController>(); }

bool PlayerHealth::OutOfCombat() const {
    // Without a combat controller the answer is false, so no healing starts.
    const PlayerCombatController* controller = _playerCombatController.Get();
    return controller && controller->CombatController().IsOutOfCombat();
}

void PlayerHealth::OnUpdate() {
    if (OutOfCombat() && !isHealing) StartRoutine(Regenerate());
}

kv::Routine PlayerHealth::Regenerate() {
    isHealing = true;
    co_await kv::WaitSeconds{timeBeforeHeal};
    for (;;) {
        // Checked before each heal; once combat ends the routine, the next one waits the full
        // timeBeforeHeal again.
        if (!OutOfCombat()) {
            isHealing = false;
            co_return;
        }
        Heal(healAmount);
        co_await kv::WaitSeconds{healInterval};
    }
}
