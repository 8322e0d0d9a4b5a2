#pragma once
// The player's lasting progress: one record per process, kept by SaveManager and stored in the save file.
// The declared order of the fields is the order of the members in the file.

#include <string>
#include <vector>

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

    /// Each member's values, both ends included (docs/save-file.md): what the game can carry and a level
    /// stays winnable with.
    struct Range {
        const char* member;
        double min, max;
        bool statistic;  // a ship statistic: it only ever rises from a new game's value
    };
    static const std::vector<Range>& Ranges();

    /// Brings every member into its range: a value above it becomes the upper end; one below it (or NaN)
    /// the lower end, or for a ship statistic with `newGame` given, that record's value (a new game's),
    /// so that the ship can still win a level. Returns one "member V -> W" per member changed.
    std::vector<std::string> ClampToRanges(const SavedData* newGame = nullptr);
};

}  // namespace QuenlowGames::SaveSystem
