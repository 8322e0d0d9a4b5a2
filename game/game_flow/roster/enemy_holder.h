#pragma once
// The level's enemy roster: the enemies placed under this object; the last one to sink wins the level.

#include <vector>

#include "engine/core/component.h"

class EnemyHealth;

class EnemyHolder : public kv::Component {
    KV_COMPONENT(EnemyHolder)
public:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

    int EnemyCount() const { return enemyCount; }
    size_t Watched() const { return enemies.size(); }

private:
    void OnEnemyDeath();

    std::vector<kv::Ref<EnemyHealth>> enemies;
    int enemyCount = 0;
};
