#pragma once
// The player's lasting progress: one record per process, kept by SaveManager and stored in the save file.
// The declared order of the fields is the order of the members in the file.

#include "engine/core/schema.h"

namespace QuenlowGames::SaveSystem {

class SavedData {
public:
    int playerLevel = 0;
    int playerExp = 0;
    int coins = 0;
    float playerSpeed = 0;
    float playerDamage = 0;
    float playerFireRate = 0;
    float playerCritChance = 0;
    int playerHealth = 0;
    int uiLevelIndex = 0;
    int currentLevelIndex = 0;

    SavedData() = default;
    SavedData(int level, int exp, int coinCount, float speed, float damage, float fireRate, float critChance,
              int health, int uiLevel, int currentLevel);

    /// The field names are the member names of the save file; keep them and their order.
    static void Describe(kv::Schema<SavedData>& s);

    bool operator==(const SavedData&) const = default;
};

}  // namespace QuenlowGames::SaveSystem
