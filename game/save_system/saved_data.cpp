#include "game/save_system/saved_data.h"

#include <charconv>
#include <cmath>
#include <limits>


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
std::string Shortest(float v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return error == std::errc() ? std::string(buffer, end) : "?";
}
}  // namespace

const std::vector<SavedData::Range>& SavedData::Ranges() {
    constexpr double kIntMax = std::numeric_limits<int>::max();
    static const std::vector<Range> ranges = {
        {"playerLevel", 0, kIntMax},
        {"playerExp", 0, kIntMax},
        {"coins", 0, kIntMax},
        // Above 0: a ship that cannot move, or cannons that never fire, cannot win a level.
        {"playerSpeed", 0.1, 200},
        {"playerDamage", 0, 1e9},
        {"playerFireRate", 0.01, 100},
        {"playerCritChance", 0, 100},
        {"playerHealth", 1, kIntMax},
        {"uiLevelIndex", 0, kIntMax},
        {"currentLevelIndex", 0, kIntMax},
    };
    return ranges;
}

std::vector<std::string> SavedData::ClampToRanges() {
    std::vector<std::string> changed;
    const auto& schema = kv::SchemaOf<SavedData>();
    for (const Range& r : Ranges()) {
        const kv::FieldInfo* f = schema.Find(r.member);
        void* at = f->address(*f, this);
        if (f->desc->kind == kv::FieldKind::Int) {
            int& v = *static_cast<int*>(at);
            const int clamped = v < r.min ? static_cast<int>(r.min) : (v > r.max ? static_cast<int>(r.max) : v);
            if (clamped != v) changed.push_back(std::string(r.member) + " " + std::to_string(v) + " -> " + std::to_string(clamped));
            v = clamped;
        } else {
            float& v = *static_cast<float*>(at);
            const float lo = static_cast<float>(r.min), hi = static_cast<float>(r.max);
            const float clamped = std::isnan(v) ? lo : (v < lo ? lo : (v > hi ? hi : v));
            if (!(clamped == v)) {
                changed.push_back(std::string(r.member) + " " + Shortest(v) + " -> " + Shortest(clamped));
            }
            v = clamped;
        }
    }
    return changed;
}

}  // namespace QuenlowGames::SaveSystem
