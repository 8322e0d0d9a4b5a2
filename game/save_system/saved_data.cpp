/*
 * Builds the progress record, gives its fields their names and brings their values into range. The
 * names tie the parts together: ClampToRanges takes each entry of Ranges, finds the field of that
 * name in the schema made by Describe, and reads and writes the value through it. A field added to
 * the record therefore needs a line in Describe, and one in Ranges if it is to be limited.
 */
#include "game/save_system/saved_data.h"

#include <charconv>
#include <cmath>
#include <limits>


namespace QuenlowGames::SaveSystem {

// Neighbouring arguments often share a type, so swapping two of them, such as `exp` and
// `coinCount`, still compiles. Values are stored as given; ClampToRanges is what limits them.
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

namespace {
// Gives the fewest digits that read back as the same float, so 0.1f prints as 0.1. Infinity and
// NaN are spelled out first.
std::string Shortest(float v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return error == std::errc() ? std::string(buffer, end) : "?";
}
}  // namespace

const std::vector<SavedData::Range>& SavedData::Ranges() {
    // A double holds every int exactly, so one table of doubles serves both the int and the float
    // members.
    constexpr double kIntMax = std::numeric_limits<int>::max();
    static const std::vector<Range> ranges = {
        {"playerLevel", 0, kIntMax, false},
        {"playerExp", 0, kIntMax, false},
        {"coins", 0, kIntMax, false},
        // Above 0: a ship that cannot move, or cannons that never fire, cannot win a level.
        {"playerSpeed", 0.1, 200, true},
        {"playerDamage", 0, 1e9, true},
        {"playerFireRate", 0.01, 100, true},
        {"playerCritChance", 0, 100, true},
        {"playerHealth", 1, kIntMax, true},
        {"uiLevelIndex", 0, kIntMax, false},
        {"currentLevelIndex", 0, kIntMax, false},
    };
    return ranges;
}

std::vector<std::string> SavedData::ClampToRanges(const SavedData* newGame) {
    std::vector<std::string> changed;
    const auto& schema = kv::SchemaOf<SavedData>();
    for (const Range& r : Ranges()) {
        // Used without a null test, so every name in Ranges must also be in Describe.
        const kv::FieldInfo* f = schema.Find(r.member);
        const bool isInt = f->desc->kind == kv::FieldKind::Int;
        // Widens either kind to double, from this record or from `newGame`; the const_cast only
        // serves to get the address, and nothing is written through it.
        const auto read = [&](const SavedData& d) {
            const void* at = f->address(*f, const_cast<SavedData*>(&d));
            return isInt ? static_cast<double>(*static_cast<const int*>(at)) : static_cast<double>(*static_cast<const float*>(at));
        };
        const double v = read(*this);
        double clamped = v;
        if (v > r.max) {
            // Infinity lands here too: a playerFireRate of inf becomes 100.
            clamped = r.max;
        } else if (!(v >= r.min)) {
            // Below its range (or NaN) a value is no value at all: a statistic starts again from a new
            // game's, where that is in range.
            const double start = newGame && r.statistic ? read(*newGame) : r.min;
            // The new game's value is checked as well: a playerHealth of -5 takes a new game's 80,
            // but falls back to 1 if that record holds 0.
            clamped = start >= r.min && start <= r.max ? start : r.min;
        }
        // NaN equals nothing, so a replaced NaN is never skipped here.
        if (clamped == v) continue;
        void* at = f->address(*f, this);
        if (isInt) {
            *static_cast<int*>(at) = static_cast<int>(clamped);
            changed.push_back(std::string(r.member) + " " + std::to_string(static_cast<long long>(v)) + " -> " +
                              std::to_string(static_cast<int>(clamped)));
        } else {
            // Read before the overwrite, for the message.
            const float was = *static_cast<float*>(at);
            *static_cast<float*>(at) = static_cast<float>(clamped);
            changed.push_back(std::string(r.member) + " " + Shortest(was) + " -> " + Shortest(static_cast<float>(clamped)));
        }
    }
    return changed;
}

}  // namespace QuenlowGames::SaveSystem
