/*
 * Selects a ship's combat and health data for its level. The ExperienceUser found at creation
 * supplies that level, through Level() at start and through OnLevelUp afterwards. Both routes end
 * in Upgrade, which looks the level up in the two LevelData lists and replaces the held
 * references.
 */
#include "game/progression/upgradable_ship.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "game/combat/damageable_data.h"
#include "game/combat/ship_combat_data.h"
#include "game/progression/experience_user.h"
#include "game/progression/level_data.h"

namespace GameCore::LevelSystem {
namespace {

/// The entry of `level`; outside the list, the nearest end, with a warning naming the ship and the list.
template <class T>
T* EntryOf(const std::vector<kv::Ref<T>>& list, int level, const std::string& ship, const char* listName) {
    // An empty list has no nearest end to fall back on: count - 1 would give index -1.
    if (list.empty()) throw std::logic_error(ship + ": levelData has no " + listName);
    const int count = static_cast<int>(list.size());
    // Levels count from 1 and entries from 0. With 5 entries, level 5 gives index 4, level 7 gives
    // 6 and is cut to 4, and level 0 gives -1 and is raised to 0.
    int index = level - 1;
    if (index >= count || index < 0) {
        index = index < 0 ? 0 : count - 1;
        kv::Log::Warning(ship + ": levelData " + listName + " has no entry for level " + std::to_string(level) +
                         "; level " + std::to_string(index + 1) + "'s is used");
    }
    return list[static_cast<size_t>(index)].Get();
}

}  // namespace

void UpgradableShip::Describe(kv::Schema<UpgradableShip>& s) { s.Field("levelData", &UpgradableShip::levelData); }

UpgradableShip::UpgradableShip() = default;
UpgradableShip::~UpgradableShip() = default;

int UpgradableShip::Level() const {
    const ExperienceUser* user = experienceUser.Get();
    return user ? user->Level() : 0;
}

void UpgradableShip::OnCreate() { experienceUser = Owner().GetComponent<ExperienceUser>(); }

// Subscribed before start, so a level-up that comes first is followed too.
void UpgradableShip::OnEnable() {
    if (ExperienceUser* user = experienceUser.Get()) user->OnLevelUp.Subscribe(this, &UpgradableShip::Upgrade);
}

void UpgradableShip::OnDisable() {
    if (ExperienceUser* user = experienceUser.Get()) user->OnLevelUp.Unsubscribe(this, &UpgradableShip::Upgrade);
}

void UpgradableShip::OnStart() {
    const ExperienceUser* user = experienceUser.Get();
    if (!user) throw std::logic_error(DebugName() + " needs an ExperienceUser on its object");
    // The event comes only with a level-up, so the level the ship starts with has to be applied
    // here.
    Upgrade(user->Level());
}

void UpgradableShip::Upgrade(int level) {
    const LevelData* data = levelData.Get();
    if (!data) throw std::logic_error(DebugName() + " has no levelData");
    // Each list is clamped by itself: at level 4, lists of 4 and 3 entries give the combat data of
    // level 4 and the health data of level 3.
    shipCombatData = EntryOf(data->CombatDataLevels(), level, DebugName(), "combatDataLevels");
    damageableData = EntryOf(data->DamageableDataLevels(), level, DebugName(), "damageableDataLevels");
}

}  // namespace GameCore::LevelSystem
