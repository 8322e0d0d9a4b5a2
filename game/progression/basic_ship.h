#pragma once
// BasicShip: the three plain statistics of a ship. It does not rate the ship: its score is 0.

#include "game/progression/stat.h"
#include "game/progression/stat_owner_ship.h"

namespace GameCore::LevelSystem {

class BasicShip : public StatOwnerShip {
    KV_DATA_ASSET(BasicShip)
public:
    static constexpr const char* MenuPath = "Korvessa/Level System/Basic Ship Stats";

    static void Describe(kv::Schema<BasicShip>& s);

    int GetScore() const override { return 0; }

protected:
    Stat health;
    Stat damage;
    Stat speed;
};

}  // namespace GameCore::LevelSystem
