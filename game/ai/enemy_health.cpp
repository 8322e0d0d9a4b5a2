/*
 * Fills an enemy's health from its ship's level data and, through the damage event, updates the
 * attack permission held by its state machine's controller.
 */
#include "game/ai/enemy_health.h"

#include "engine/core/scene_object.h"
#include "game/ai/enemy_state_machine.h"
#include "game/progression/upgradable_ship.h"

void EnemyHealth::OnCreate() {
    Health::OnCreate();
    upgradableShip = Owner().GetComponent<GameCore::LevelSystem::UpgradableShip>();
    stateMachine = Owner().GetComponent<GameCore::States::EnemyStateMachine>();
}

void EnemyHealth::OnEnable() {
    Health::OnEnable();
    onDamageTaken.Subscribe(this, &EnemyHealth::SetCanAttack);
}

void EnemyHealth::OnDisable() {
    // Mirrors OnEnable in reverse order.
    onDamageTaken.Unsubscribe(this, &EnemyHealth::SetCanAttack);
    Health::OnDisable();
}

void EnemyHealth::OnStart() {
    // Must come before MaxHealth() is read, or the ship would start with a maximum not taken from
    // its level.
    if (upgradableShip) SetDamageableData(upgradableShip->GetDamageableData());
    SetCurrentHealth(MaxHealth());
}

// Writes the flag both ways: a hit that leaves isAlmostDead() false allows attacks again.
void EnemyHealth::SetCanAttack() {
    if (stateMachine) stateMachine->CombatController().SetCanAttack(!isAlmostDead());
}
