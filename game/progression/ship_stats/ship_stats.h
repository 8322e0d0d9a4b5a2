#pragma once
// The player ship's lasting statistics, each in one place: where its value lives on the ship (a field of the
// player's shared data assets, or of its movement), its field of the save record, and how it is raised.
// The shop's buttons and the upgrade cards change a statistic only through these; anything that shows the
// ship's statistics reads them here too.
//
//   ShipStats::Speed.Get(movement)            the value the ship sails with
//   ShipStats::Damage.Add(combatData, 2.0f)   raised (whole statistics stop at the int range)
//   ShipStats::MaxHealth.Save(healthData)     into the record's playerHealth
//   ShipStats::FireRate.Load(combatData)      back from the record

#include <limits>
#include <string_view>
#include <type_traits>

#include "engine/math/mathf.h"
#include "game/combat/damageable_data.h"
#include "game/combat/ship_combat_data.h"
#include "game/player/player_movement.h"
#include "game/save_system/save_manager.h"

namespace GameCore::ShipStats {

template <class Target, class Value>
class ShipStat {
public:
    using Getter = Value (Target::*)() const;
    using Setter = void (Target::*)(Value);
    using Field = Value QuenlowGames::SaveSystem::SavedData::*;

    constexpr ShipStat(const char* name, Getter get, Setter set, Field field)
        : name_(name), get_(get), set_(set), field_(field) {}

    /// The member name of the save record (playerSpeed, ...).
    const char* Name() const { return name_; }
    Value Get(const Target& ship) const { return (ship.*get_)(); }
    void Set(Target& ship, Value value) const { (ship.*set_)(value); }
    /// The value after adding `amount`, stopping at the top of the record's range for it (which the save
    /// would clamp it to anyway), so the ship sails with what is saved; a whole statistic never wraps.
    Value Added(const Target& ship, Value amount) const { return Sum(Get(ship), amount); }
    void Add(Target& ship, Value amount) const { Set(ship, Added(ship, amount)); }
    /// Raises the record's value as Add raises the ship's: for a ship no longer in the scene (sunk behind
    /// the failure panel), whose next level starts from the record.
    void AddSaved(Value amount) const { QuenlowGames::SaveSystem::SaveManager::Data().*field_ = Sum(Saved(), amount); }
    /// The record's field takes the ship's value (the file is written later, by the save system).
    void Save(const Target& ship) const { QuenlowGames::SaveSystem::SaveManager::Data().*field_ = Get(ship); }
    /// The ship takes the record's value.
    void Load(Target& ship) const { Set(ship, QuenlowGames::SaveSystem::SaveManager::Data().*field_); }
    Value Saved() const { return QuenlowGames::SaveSystem::SaveManager::Data().*field_; }

private:
    Value Sum(Value value, Value amount) const {
        Value sum;
        if constexpr (std::is_same_v<Value, int>) sum = kv::Mathf::AddSaturated(value, amount);
        else sum = value + amount;
        const double top = Top();
        return static_cast<double>(sum) > top ? static_cast<Value>(top) : sum;
    }
    double Top() const {
        for (const auto& r : QuenlowGames::SaveSystem::SavedData::Ranges()) {
            if (std::string_view(r.member) == name_) return r.max;
        }
        return std::numeric_limits<double>::infinity();
    }

    const char* name_;
    Getter get_;
    Setter set_;
    Field field_;
};

using QuenlowGames::SaveSystem::SavedData;

inline constexpr ShipStat<Movement::PlayerMovement, float> Speed{
    "playerSpeed", &Movement::PlayerMovement::Speed, &Movement::PlayerMovement::SetSpeed, &SavedData::playerSpeed};
inline constexpr ShipStat<ShipCombatData, float> Damage{"playerDamage", &ShipCombatData::Damage,
                                                        &ShipCombatData::SetDamage, &SavedData::playerDamage};
inline constexpr ShipStat<ShipCombatData, float> FireRate{"playerFireRate", &ShipCombatData::FireRate,
                                                          &ShipCombatData::SetFireRate, &SavedData::playerFireRate};
inline constexpr ShipStat<ShipCombatData, float> CritChance{
    "playerCritChance", &ShipCombatData::CritChance, &ShipCombatData::SetCritChance, &SavedData::playerCritChance};
inline constexpr ShipStat<DamageableData, int> MaxHealth{"playerHealth", &DamageableData::MaxHealth,
                                                         &DamageableData::SetMaxHealth, &SavedData::playerHealth};

}  // namespace GameCore::ShipStats
