#pragma once
// CannonBallTest: flies its object along a fixed arc over and over, to tune ball effects by eye.

#include "engine/core/component.h"
#include "engine/math/vec3.h"

namespace GameCore {

class CannonBallTest : public kv::Component {
    KV_COMPONENT(CannonBallTest)
public:
    static void Describe(kv::Schema<CannonBallTest>& s);
    void OnStart() override;
    void OnUpdate() override;

private:
    float distance = 0;
    float height = 0;
    float duration = 0;
    kv::Vec3 _point1{}, _point2{}, _point3{};
    kv::Vec3 _lerp1{}, _lerp2{};
    float _timeCounter = 0;
    float lerpDuration = 0;
};

}  // namespace GameCore
