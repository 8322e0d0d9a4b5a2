/*
 * Collects the enemies under its object at creation, listens for their deaths while enabled and
 * counts down from the number found.
 */
#include "game/game_flow/roster/enemy_holder.h"

#include "engine/core/scene_object.h"
#include "game/ai/enemy_health.h"
#include "game/game_flow/game_manager.h"

void EnemyHolder::OnCreate() {
    enemies.clear();
    for (EnemyHealth* e : Owner().GetComponentsInChildren<EnemyHealth>(false)) enemies.emplace_back(e);
}

void EnemyHolder::OnEnable() {
    for (auto& e : enemies) {
        if (e) e->onDeath.Subscribe(this, &EnemyHolder::OnEnemyDeath);
    }
}

void EnemyHolder::OnDisable() {
    for (auto& e : enemies) {
        if (e) e->onDeath.Unsubscribe(this, &EnemyHolder::OnEnemyDeath);
    }
}

void EnemyHolder::OnStart() { enemyCount = static_cast<int>(enemies.size()); }

void EnemyHolder::OnEnemyDeath() {
    int before = enemyCount--;
    // Tests the value before the decrement: three enemies give 3, 2, 1, and only the 1 reports
    // success, so further deaths cannot report it again.
    if (before == 1) GameCore::GameManager::LevelSuccess();
}
