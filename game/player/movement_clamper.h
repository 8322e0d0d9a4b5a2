#pragma once
// Keeps its object's world x and y (height) within authored limits; z is left free.

#include "engine/core/component.h"
#include "engine/math/vec2.h"

class MovementClamper : public kv::Component {
    KV_COMPONENT(MovementClamper)
public:
    static void Describe(kv::Schema<MovementClamper>& s);

    /// (minimum, maximum) of the world x and of the world y coordinate.
    kv::Vec2 xLimits;
    kv::Vec2 yLimits;

    void OnUpdate() override;
};
