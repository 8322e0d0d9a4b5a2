/*
 * Gives the save system the player record's initial values and the list of its fields. The generic
 * Saver code walks that list to write and read the file without knowing this type.
 */
#include "game/save_system/saved_data.h"

namespace QuenlowGames::SaveSystem {

SavedData::SavedData(int level, int exp, int coinCount, float speed, float damage, float fireRate,
                     float critChance, int health, int uiLevel, int currentLevel) :
    playerLevel(level),
    playerExp(exp),
    coins(coinCount),
    playerSpeed(speed),
    playerDamage(damage),
    playerFireRate(fireRate),
    playerCritChance(critChance),
    playerHealth(health),
    uiLevelIndex(uiLevel),
    currentLevelIndex(currentLevel) {}

// Saver finds members by these names when reading, so after a rename an older file counts the
// member as missing and it falls back to its default.
void SavedData::Describe(kv::Schema<SavedData>& s) {
    s.Field("playerLevel", &SavedData::playerLevel);
    s.Field("playerExp", &SavedData::playerExp);
    s.Field("coins", &SavedData::coins);
    s.Field("playerSpeed", &SavedData::playerSpeed);
    s.Field("playerDamage", &SavedData::playerDamage);
    s.Field("playerFireRate", &SavedData::playerFireRate);
    s.Field("playerCritChance", &SavedData::playerCritChance);
    s.Field("playerHealth", &SavedData::playerHealth);
    s.Field("uiLevelIndex", &SavedData::uiLevelIndex);
    s.Field("currentLevelIndex", &SavedData::currentLevelIndex);
}

}  // namespace QuenlowGames::SaveSystem
