#pragma once
// Geometry both of the bot's players steer by.

#include "engine/math/layer_bits.h"
#include "engine/math/quat.h"
#include "engine/math/vec3.h"

namespace GameCore::Autoplay {

inline kv::Vec3 Flat(kv::Vec3 v) { return {v.x, 0, v.z}; }

inline kv::Vec3 Turn(kv::Vec3 dir, float degrees) { return kv::Quat::AngleAxis(degrees, kv::Vec3::Up()) * dir; }

/// Around obstacles: the first of a fan of headings, from `dir` itself outward to both sides, whose way
/// ahead from `from` is clear for `look` units; `dir` when none is.
kv::Vec3 ClearHeading(kv::Vec3 from, kv::Vec3 dir, kv::LayerBits obstacles, float look = 7.0f);
/// The same fan's turn in degrees (0 when no heading is clear), to apply for a while without looking again.
float ClearTurn(kv::Vec3 from, kv::Vec3 dir, kv::LayerBits obstacles, float look = 7.0f);

}  // namespace GameCore::Autoplay
