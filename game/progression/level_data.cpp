/*
 * Binds the two level lists to their names in data files; both entry types are complete here,
 * unlike in the header.
 */
#include "game/progression/level_data.h"
#include "engine/core/placement.h"

#include "game/combat/damageable_data.h"
#include "game/combat/ship_combat_data.h"

void LevelData::Describe(kv::Schema<LevelData>& s) {
    s.Field("combatDataLevels", &LevelData::combatDataLevels);
    s.Field("damageableDataLevels", &LevelData::damageableDataLevels);
}

LevelData::LevelData() = default;
LevelData::~LevelData() = default;
