/*
 * Stateless constexpr helpers that take the vector by value, so the caller's own stays as it was
 * and a result that isn't assigned is lost.
 */
#pragma once
// VectorExtensions: one component of a vector replaced or shifted; each returns a new vector.

#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

namespace QuenlowGames::Extensions {

// The argument's type picks the Vec2 or Vec3 overload, and calls can be nested: AddY(SetX(v, 2),
// 3) on (1, 1, 1) gives (2, 4, 1).
class VectorExtensions {
public:
    static constexpr kv::Vec2 SetX(kv::Vec2 vector, float x) { return {x, vector.y}; }
    static constexpr kv::Vec2 AddX(kv::Vec2 vector, float x) { return {vector.x + x, vector.y}; }
    static constexpr kv::Vec3 SetX(kv::Vec3 vector, float x) { return {x, vector.y, vector.z}; }
    static constexpr kv::Vec3 AddX(kv::Vec3 vector, float x) { return {vector.x + x, vector.y, vector.z}; }
    static constexpr kv::Vec3 SetY(kv::Vec3 vector, float y) { return {vector.x, y, vector.z}; }
    static constexpr kv::Vec3 AddY(kv::Vec3 vector, float y) { return {vector.x, vector.y + y, vector.z}; }
    static constexpr kv::Vec3 SetZ(kv::Vec3 vector, float z) { return {vector.x, vector.y, z}; }
    static constexpr kv::Vec3 AddZ(kv::Vec3 vector, float z) { return {vector.x, vector.y, vector.z + z}; }
};

}  // namespace QuenlowGames::Extensions
