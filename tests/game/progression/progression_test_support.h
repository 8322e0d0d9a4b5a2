#pragma once
// Authoring in code for the progression tests: fields are set through the types' own field lists, so a
// field that is not authored (not described) cannot be set here either.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/schema.h"
#include "game/combat/damageable_data.h"
#include "game/combat/ship_combat_data.h"
#include "game/progression/level_data.h"
#include "game/progression/level_requirement.h"
#include "game/save_system/save_manager.h"

namespace GameCore::LevelSystem::test {

/// Sets the authored field `name` of `owner` (of type T) to `value`; throws when T does not describe a
/// field of that name and type.
template <class T, class M>
void Author(T& owner, const char* name, M value) {
    const kv::FieldInfo* f = kv::SchemaOf<T>().Find(name);
    if (!f) throw std::logic_error(std::string("no authored field ") + name);
    if (*f->type != typeid(M)) throw std::logic_error(std::string("authored field ") + name + " has another type");
    *static_cast<M*>(f->address(*f, &owner)) = std::move(value);
}

inline std::unique_ptr<LevelRequirement> MakeRequirement(std::vector<int> entries) {
    auto r = std::make_unique<LevelRequirement>();
    Author(*r, "experienceRequired", std::move(entries));
    return r;
}

/// A level table whose entries are told apart by their numbers: level L has damage L x 10 and a maximum
/// health of L x 100.
class LevelTable {
public:
    explicit LevelTable(int combatLevels, int healthLevels = -1) {
        if (healthLevels < 0) healthLevels = combatLevels;
        std::vector<kv::Ref<ShipCombatData>> combat;
        std::vector<kv::Ref<DamageableData>> health;
        for (int level = 1; level <= combatLevels; ++level) {
            auto c = std::make_unique<ShipCombatData>();
            c->SetDamage(static_cast<float>(level * 10));
            combat.emplace_back(c.get());
            combatData.push_back(std::move(c));
        }
        for (int level = 1; level <= healthLevels; ++level) {
            auto h = std::make_unique<DamageableData>();
            h->SetMaxHealth(level * 100);
            health.emplace_back(h.get());
            healthData.push_back(std::move(h));
        }
        Author(data, "combatDataLevels", std::move(combat));
        Author(data, "damageableDataLevels", std::move(health));
    }

    ShipCombatData* Combat(int level) const { return combatData.at(static_cast<size_t>(level - 1)).get(); }
    DamageableData* Health(int level) const { return healthData.at(static_cast<size_t>(level - 1)).get(); }

    LevelData data;

private:
    std::vector<std::unique_ptr<ShipCombatData>> combatData;
    std::vector<std::unique_ptr<DamageableData>> healthData;
};

/// A fresh save record for each test, holding `level` and `exp`.
class SaveRecordTest : public ::testing::Test {
protected:
    SaveRecordTest() { QuenlowGames::SaveSystem::SaveManager::ResetForTests(); }
    ~SaveRecordTest() override { QuenlowGames::SaveSystem::SaveManager::ResetForTests(); }

    static void Record(int level, int exp) {
        auto& record = QuenlowGames::SaveSystem::SaveManager::Data();
        record.playerLevel = level;
        record.playerExp = exp;
    }
    static const QuenlowGames::SaveSystem::SavedData& Saved() { return QuenlowGames::SaveSystem::SaveManager::Data(); }
};

}  // namespace GameCore::LevelSystem::test
