/*
 * Moves the object along a quadratic curve fixed around its starting position, restarting when the
 * time runs out. OnStart must set the three points before OnUpdate blends them.
 */
#include "game/feedback/cannon_ball_test.h"
#include "engine/core/placement.h"

#include "engine/core/time.h"
#include "engine/math/mathf.h"

namespace GameCore {

void CannonBallTest::Describe(kv::Schema<CannonBallTest>& s) {
    s.Field("distance", &CannonBallTest::distance);
    s.Field("height", &CannonBallTest::height);
    s.Field("duration", &CannonBallTest::duration);
}

void CannonBallTest::OnStart() {
    const kv::Vec3 here = Place().Position();
    _point1 = here + kv::Vec3{-distance, 0, 0};
    _point3 = here + kv::Vec3{distance, 0, 0};
    // The middle point only pulls the curve: with height 4 the ball peaks at 2, half way through.
    _point2 = (_point1 + _point3) * 0.5f + kv::Vec3{0, height, 0};
}

void CannonBallTest::OnUpdate() {
    _timeCounter += kv::Time::DeltaTime();
    // A duration of 0 would divide by zero: the ball sits at the end of its arc instead.
    lerpDuration = duration > 0 ? _timeCounter / duration : 1.0f;
    const float t = kv::Mathf::Clamp01(lerpDuration);
    _lerp1 = _point1 + (_point2 - _point1) * t;
    _lerp2 = _point2 + (_point3 - _point2) * t;
    Place().SetPosition(_lerp1 + (_lerp2 - _lerp1) * t);
    // Clamping has already shown the end point this frame, so the next flight starts from zero.
    if (_timeCounter > duration) _timeCounter = 0;
}

}  // namespace GameCore
