#pragma once
// PhysicsBodyExtension: turning a body's velocity while keeping its speed.

#include "engine/math/vec3.h"

namespace kv {
class PhysicsBody;
}  // namespace kv

namespace QuenlowGames::Extensions {

class PhysicsBodyExtension {
public:
    /// Velocity = direction x current speed. A direction longer than 1 is normalised with a warning; a
    /// shorter one is used as it is, so the speed shrinks by its length.
    static void ChangeDirection(kv::PhysicsBody& body, kv::Vec3 direction);
};

}  // namespace QuenlowGames::Extensions
