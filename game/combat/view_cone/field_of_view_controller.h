#pragma once
// FieldOfViewController: gives the cone on its object the ship's firing angle and range at start. It runs
// after the ship's UpgradableShip, whose level decides the combat data.

#include "engine/core/component.h"
#include "game/combat/view_cone/field_of_view_presenter.h"
#include "game/combat/ship_combat_data.h"

namespace GameCore::LevelSystem {
class UpgradableShip;
}

namespace GameCore::FX {

class FieldOfViewController : public kv::Component {
    KV_COMPONENT(FieldOfViewController)
public:
    static constexpr int ExecutionOrder = 10;
    static void Describe(kv::Schema<FieldOfViewController>& s);

    void OnCreate() override;
    void OnStart() override;
    /// Switches the cone off for good.
    void Kill();

private:
    kv::Ref<GameCore::LevelSystem::UpgradableShip> upgradableShip;
    kv::Ref<ShipCombatData> combatData;
    kv::Ref<GameCore::FieldOfViewPresenter> presenter;
};

}  // namespace GameCore::FX
