#pragma once
// NavAgent: moves its object over the navigation mesh toward a destination, kept apart from the other
// agents by the world's crowd. The navigation step (NavigationWorld) runs once per frame after the
// updates and routines and before the late updates: it computes requested paths, moves every agent and
// writes its object's x and z (y is kept) and heading. See docs/navigation.md.

#include "engine/core/component.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

namespace kv {

class NavigationWorld;
class Placement;

class NavAgent : public Component {
    KV_COMPONENT(NavAgent)
public:
    static void Describe(Schema<NavAgent>& s);

    NavAgent() = default;
    NavAgent(const NavAgent& other);
    NavAgent& operator=(const NavAgent& other);
    ~NavAgent() override;

    /// Top speed along the path, units per second.
    float speed = 3.5f;
    /// Units per second squared, for speeding up and for braking.
    float acceleration = 8.0f;
    /// Degrees per second at which the heading turns toward the velocity.
    float angularSpeed = 120.0f;
    /// The agent brakes once the rest of its path is this short; remainingDistance then reads about this.
    float stoppingDistance = 0.0f;
    /// Used to keep agents apart (the mesh's own clearance is the surface's agentRadius).
    float radius = 1.2f;

    /// A stopped agent brakes to a standstill and keeps its path; clearing it sails on along that path.
    bool isStopped = false;

    /// Asks for a path to the nearest point of the mesh to `target`, computed at the next navigation step;
    /// until then pathPending() is true and the other readings are the old ones. False (nothing asked)
    /// when the agent is not enabled or there is no navigation surface.
    bool SetDestination(Vec3 target);
    /// Drops the path (and any pending request); the agent brakes.
    void ResetPath();
    /// Moves the agent and its object at once to the nearest point of the mesh; a destination is kept and
    /// planned again from there. False when there is no mesh (the object is moved anyway).
    bool Warp(Vec3 position);

    /// From SetDestination until the next navigation step.
    bool pathPending() const { return pathPending_; }
    bool hasPath() const { return hasPath_; }
    /// Length of the rest of the path, as of the last navigation step; 0 without a path.
    float remainingDistance() const { return remaining_; }
    /// As of the last navigation step, world units per second (y is 0).
    Vec3 velocity() const { return velocity_; }
    /// The destination asked for last (not snapped to the mesh).
    Vec3 destination() const { return destination_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationWorld;
    void ClearPathState();

    // What the navigation step reads of every agent, each step, right after the settings above: with a
    // thousand ships each agent is a fetch from memory.
    int crowdIndex_ = -1;
    Vec2 written_{};  // x, z last written to the object, to notice moves made by others
    float remaining_ = 0;
    bool hasDestination_ = false;
    bool pathPending_ = false;
    bool replan_ = false;  // plan again without showing a pending request (warps, new mesh)
    bool hasPath_ = false;
    bool arrived_ = false;
    bool warned_ = false;
    Placement* place_ = nullptr;  // its object's, from OnEnable on (a component never changes object)
    NavigationWorld* world_ = nullptr;
    Vec3 destination_{};
    Vec3 velocity_{};
};

}  // namespace kv
