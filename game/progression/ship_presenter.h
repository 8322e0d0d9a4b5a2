#pragma once
// ShipPresenter: shows a ship's authored statistics; ShipScore is their asset's score.

#include "engine/core/component.h"
#include "game/progression/stat_owner_ship.h"

namespace GameCore::Ship {

class ShipPresenter : public kv::Component {
    KV_COMPONENT(ShipPresenter)
public:
    template <class S>
    static void Describe(S& s) {
        s.Field("stats", &ShipPresenter::stats);
    }

    ~ShipPresenter() override = default;

    /// stats' score as a float. Throws std::logic_error when no stats are set.
    float ShipScore() const;

private:
    kv::Ref<LevelSystem::StatOwnerShip> stats;
};

}  // namespace GameCore::Ship
