#pragma once
// PlayerShipPresenter: the player's ship presenter; its object must carry an ExperienceUser.

#include "game/progression/ship_presenter.h"

namespace GameCore::Ship {

class PlayerShipPresenter : public ShipPresenter {
    KV_COMPONENT(PlayerShipPresenter)
public:
    static void Describe(kv::Schema<PlayerShipPresenter>& s);

    /// Warns when the object carries no ExperienceUser.
    void OnCreate() override;
};

}  // namespace GameCore::Ship
