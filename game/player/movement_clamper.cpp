#include "game/player/movement_clamper.h"

#include "engine/core/scene_object.h"
#include "engine/math/mathf.h"

void MovementClamper::Describe(kv::Schema<MovementClamper>& s) {
    s.Field("xLimits", &MovementClamper::xLimits);
    s.Field("yLimits", &MovementClamper::yLimits);
}

void MovementClamper::OnUpdate() {
    kv::Placement& p = Place();
    const kv::Vec3 at = p.Position();
    const float x = kv::Mathf::Clamp(at.x, xLimits.x, xLimits.y);
    const float y = kv::Mathf::Clamp(at.y, yLimits.x, yLimits.y);
    // Writing an unchanged world position back would round a child's local one each frame.
    if (x != at.x || y != at.y) p.SetPosition({x, y, at.z});
}
