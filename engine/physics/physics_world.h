#pragma once
// PhysicsWorld: the runtime's collision world (Bullet's collision library underneath, no dynamics). It
// holds the enabled colliders, answers sphere-overlap and ray queries, moves non-kinematic bodies and
// reports trigger entries in each physics step. Game code uses the static facade `Physics`.
//
// Sections: queries - frame hooks - registration (colliders and bodies call these).

#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/math/layer_bits.h"
#include "engine/math/vec3.h"

namespace kv {

class Collider;
class PhysicsBody;

/// Whether a query sees trigger colliders. Pickups are triggers that the collector's overlap must find,
/// so queries include them unless told otherwise.
enum class QueryTriggers { Include, Ignore };

/// A borrowed callable for query visitors: no copy and no allocation; valid for the call it is passed to.
class ColliderVisitor {
public:
    template <class F>
        requires std::is_invocable_r_v<bool, F&, Collider&>
    ColliderVisitor(F& f) : target_(&f), call_([](void* t, Collider& c) -> bool { return (*static_cast<F*>(t))(c); }) {}
    bool operator()(Collider& c) const { return call_(target_, c); }

private:
    void* target_;
    bool (*call_)(void*, Collider&);
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{};
    Vec3 normal{};  // outward surface normal at the point
    float distance = 0;
};

class PhysicsWorld final : public Subsystem {
public:
    explicit PhysicsWorld(Runtime& runtime);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- queries: results in collider creation order; a query never changes the world -------------
    /// Replaces `out` with the colliders touching the ball whose object's layer is in `mask`.
    void OverlapSphere(Vec3 center, float radius, LayerBits mask, QueryTriggers triggers, std::vector<Collider*>& out);
    /// Fills the first entries of `buffer` (creation order, so always the same ones when more touch) and
    /// returns how many; the entries after them are set to null. Allocates nothing once warmed up.
    int OverlapSphere(Vec3 center, float radius, std::span<Collider*> buffer, LayerBits mask, QueryTriggers triggers);
    /// Calls `visit` with each collider touching the ball, in creation order, until it returns false, and
    /// returns how many it was called with. The visitor may run any game code, queries included: it walks
    /// the answer as it was when the query ran (a collider destroyed meanwhile is still handed over, its
    /// memory intact until the frame ends). Allocates nothing once warmed up.
    int OverlapSphere(Vec3 center, float radius, LayerBits mask, QueryTriggers triggers, ColliderVisitor visit);
    /// The first collider, in creation order, touching the ball for which `accept` is true; null if none.
    /// The shapes are tested only as far as needed, so `accept` must change nothing the world sees: no
    /// moves, no queries, no colliders switched on or off (read-only searches: the first living target).
    Collider* FirstOverlap(Vec3 center, float radius, LayerBits mask, QueryTriggers triggers, ColliderVisitor accept);
    /// The nearest collider whose surface the ray enters within maxDistance (capped at 1e6). A ray that
    /// starts inside a collider does not hit that one. A zero direction or negative distance hits nothing.
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerBits mask, QueryTriggers triggers,
                 RaycastHit* hit);
    /// Reads every collider's placement now. Queries do this themselves once per frame phase (see
    /// docs/physics.md); call it only to see a move made since then in the same phase.
    void SyncTransforms();
    size_t ColliderCount() const;
    /// Whether a query over a layer of more than a few colliders scans that layer's boxes (the default) or
    /// walks its tree: the same answers either way; off only to show that they are.
    void SetBoxScans(bool on);

    // --- frame hooks --------------------------------------------------------------------------------
    /// Moves non-kinematic bodies, syncs, finds trigger entries, then calls OnTriggerEnter for them.
    void AfterPhysicsStep() override;

private:
    friend class Collider;
    friend class PhysicsBody;
    struct Impl;

    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void ShapeChanged(Collider& collider);
    void Register(PhysicsBody& body);
    void Unregister(PhysicsBody& body);

    std::unique_ptr<Impl> impl_;
};

}  // namespace kv
