#pragma once
// What the enemy tests' small seas share: the types they load and the enemy's combat and health data.

#include "engine/engine_types.h"
#include "engine/physics/layers.h"
#include "game/ai/register.h"
#include "game/combat/register.h"
#include "game/game_flow/game_manager.h"
#include "game/game_flow/roster/register.h"
#include "tests/support/temp_assets.h"

namespace GameCore::test {

/// Registers the types and writes data/EnemyCombat.asset.json (range 10, arc 30, 90 degrees a second, a
/// slow fire rate so that tests see primed cannons) and data/Hp.asset.json (100 hit points).
inline void PrepareEnemySea(const kv::test::TempFolder& folder) {
    kv::Layers::LoadDefaults();
    kv::RegisterEngineTypes();
    RegisterCombatTypes();
    RegisterAiTypes();
    RegisterRosterTypes();
    GameManager::ResetForTests();
    folder.Write("data/EnemyCombat.asset.json", R"({"type": "ShipCombatData", "fields":
        {"damage": 5, "fireRate": 0.05, "range": 10, "angle": 30, "rotationSpeed": 90}})");
    folder.Write("data/Hp.asset.json", R"({"type": "DamageableData", "fields": {"maxHealth": 100}})");
}

}  // namespace GameCore::test
