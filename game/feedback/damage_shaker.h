#pragma once
// DamageShaker: shakes its object's rotation whenever the health takes damage.

#include "engine/core/component.h"
#include "game/combat/health.h"

namespace GameCore::FX {

class DamageShaker : public kv::Component {
    KV_COMPONENT(DamageShaker)
public:
    static void Describe(kv::Schema<DamageShaker>& s);

    /// One shake of `duration` seconds; a hit during a shake starts another beside it.
    void Shake();

    void OnEnable() override;
    void OnDisable() override;

private:
    kv::Ref<GameCore::Combat::Health> health;
    float duration = 1;
    float strength = 3;
};

}  // namespace GameCore::FX
