#pragma once
// HapticController: a light haptic for every cannon ball that lands.

#include "engine/core/component.h"
#include "engine/math/vec3.h"
#include "game/libraries/events/game_event_vec3.h"

class HapticController : public kv::Component {
    KV_COMPONENT(HapticController)
public:
    static void Describe(kv::Schema<HapticController>& s) { s.Field("onShot", &HapticController::onShot); }

    /// The landing point is not used.
    void Haptic(kv::Vec3 position);

    void OnEnable() override;
    void OnDisable() override;

private:
    kv::Ref<DataAssetEvents::GameEventVec3> onShot;
};
