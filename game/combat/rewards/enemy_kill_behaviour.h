#pragma once
// An enemy's sinking, and the experience box it drops half a second after death.

#include "engine/routines/routine.h"
#include "game/combat/rewards/box_collectible.h"
#include "game/combat/rewards/kill_behaviour.h"

class EnemyKillBehaviour : public KillBehaviour {
    KV_COMPONENT(EnemyKillBehaviour)
public:
    static void Describe(kv::Schema<EnemyKillBehaviour>& s);
    void Kill() override;

private:
    kv::Routine DropBox();

    kv::Ref<BoxCollectible> boxToDrop;
    int droppedXpValue = 40;
};
