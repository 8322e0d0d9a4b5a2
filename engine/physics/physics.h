#pragma once
// Physics: the game's access to the current runtime's physics world (made on first use).
//
//   Collider* buffer[10];
//   int n = Physics::OverlapSphere(Place().Position(), collectRange, buffer);
//   Physics::OverlapSphere(center, range, mask, [&](Collider& c) { return !Take(c); });  // stops early
//   RaycastHit hit;
//   if (Physics::Raycast(position, forward, 1.0f, collisionLayer, hit)) { ... }
//
// Results come in collider creation order, so a scene gives the same answers every run. Queries see
// trigger colliders unless given QueryTriggers::Ignore.

#include <span>
#include <vector>

#include "engine/math/layer_bits.h"
#include "engine/math/vec3.h"
#include "engine/physics/physics_world.h"

namespace kv {

class Physics {
public:
    /// The colliders touching the ball on the layers of `mask`, in creation order.
    static std::vector<Collider*> OverlapSphere(Vec3 center, float radius, LayerBits mask = LayerBits::All(),
                                                QueryTriggers triggers = QueryTriggers::Include);
    /// The first buffer.size() of those; returns how many were written (never more than the buffer holds)
    /// and sets the entries after them to null.
    static int OverlapSphere(Vec3 center, float radius, std::span<Collider*> buffer, LayerBits mask = LayerBits::All(),
                             QueryTriggers triggers = QueryTriggers::Include);
    /// Calls `visit(Collider&)` for each collider touching the ball on the layers of `mask`, in creation
    /// order, until it returns false; returns how many it visited. Allocates nothing once warmed up.
    template <class F>
        requires std::is_invocable_r_v<bool, F&, Collider&>
    static int OverlapSphere(Vec3 center, float radius, LayerBits mask, F&& visit,
                             QueryTriggers triggers = QueryTriggers::Include) {
        return World().OverlapSphere(center, radius, mask, triggers, ColliderVisitor(visit));
    }
    /// The first collider touching the ball, in creation order, for which `accept(Collider&)` is true (null
    /// if none): what the visitor form finds when it stops at the first accepted, faster, as the shapes are
    /// tested only as far as needed. `accept` must change nothing: no moves, queries or switching.
    template <class F>
        requires std::is_invocable_r_v<bool, F&, Collider&>
    static Collider* FirstOverlap(Vec3 center, float radius, LayerBits mask, F&& accept,
                                  QueryTriggers triggers = QueryTriggers::Include) {
        return World().FirstOverlap(center, radius, mask, triggers, ColliderVisitor(accept));
    }
    /// The nearest hit within maxDistance; `hit` is written only on a hit. A ray starting inside a collider
    /// does not hit that collider.
    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerBits mask, RaycastHit& hit,
                        QueryTriggers triggers = QueryTriggers::Include);
    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = 1e6f, LayerBits mask = LayerBits::All(),
                        QueryTriggers triggers = QueryTriggers::Include);
    /// Makes the queries see every move made so far in this frame phase (they otherwise read placements
    /// once per phase: see docs/physics.md).
    static void SyncTransforms();

    static PhysicsWorld& World();
};

}  // namespace kv
