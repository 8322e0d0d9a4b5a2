#pragma once
// CannonBallPool: the scene's ring of cannon balls, filled at start. Cannons and balls take the first one
// found in the loaded scenes.

#include "game/combat/cannon_ball.h"
#include "game/libraries/pool/pool_base.h"

namespace GameCore::Pools {

class CannonBallPool : public PoolBase<GameCore::Combat::CannonBall> {
    KV_COMPONENT(CannonBallPool)
public:
    static void Describe(kv::Schema<CannonBallPool>& s) { PoolBase<GameCore::Combat::CannonBall>::Describe(s); }

    void OnStart() override { InitPool(); }
};

}  // namespace GameCore::Pools
