#pragma once
// The player's magnet: each physics step it finds pickups around the ship and pulls each new one in.

#include <array>

#include "engine/core/component.h"
#include "game/combat/rewards/collectibles.h"

namespace kv {
class Collider;
}

class PlayerCollector : public kv::Component, public ICollector {
    KV_COMPONENT(PlayerCollector)
public:
    static void Describe(kv::Schema<PlayerCollector>& s) {
        s.Field("collectRange", &PlayerCollector::collectRange);
        s.Field("collectSpeed", &PlayerCollector::collectSpeed);
        s.Field("onCollectedScale", &PlayerCollector::onCollectedScale);
    }

    void Collect(ICollectible& collectible) override;
    void OnPhysicsStep() override;

private:
    float collectRange = 5;
    float collectSpeed = 20;
    float onCollectedScale = 0.1f;
    std::array<kv::Collider*, 10> results{};
};
