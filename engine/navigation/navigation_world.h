#pragma once
// NavigationWorld: the runtime's navigation service. Its mesh is the one of the first enabled NavSurface
// (in the order they were enabled); it owns the path queries on that mesh and the crowd that moves the
// enabled NavAgents. Its step runs in the frame after the updates and routines, before the late updates.
//
// Sections: queries - frame hook - registration (surfaces and agents call these).

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/math/vec3.h"

namespace kv {

class NavAgent;
class NavMesh;
class NavSurface;

class NavigationWorld final : public Subsystem {
public:
    explicit NavigationWorld(Runtime& runtime);
    ~NavigationWorld() override;
    NavigationWorld(const NavigationWorld&) = delete;
    NavigationWorld& operator=(const NavigationWorld&) = delete;

    // --- queries ----------------------------------------------------------------------------------
    /// The surface in use, or null. A surface that is not baked yet is baked here, on this thread.
    NavSurface* ActiveSurface();
    /// Replaces `corners` with the straight path from the mesh point nearest `from` to the one nearest
    /// `to` (both ends included; it stops as close as it gets when `to` cannot be reached). False and empty
    /// without a mesh.
    bool CalculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners);
    /// The nearest mesh point within `maxDistance` across (x, z); the height is not compared.
    bool SamplePosition(Vec3 position, float maxDistance, Vec3& hit);
    /// Agents moving on the mesh (enabled ones wait off it while there is no surface).
    size_t AgentCount() const;
    /// Agents settled (still, nothing near them moving) that sit out the crowd's step: without a path, or
    /// braking on one that the crowd's step leaves as it is.
    size_t SettledCount() const;
    /// Off: every agent takes every crowd step (to compare with; what the agents do is the same).
    void SetSettling(bool on);

    // --- frame hook -------------------------------------------------------------------------------
    /// Agents move after the tweens of the same moment.
    static constexpr int FramePriority = 100;
    /// The navigation step, in the moment after the updates and routines (time-scaled).
    void AfterUpdate(double scaledDt, double unscaledDt) override;
    /// One navigation step of `dt` game seconds: requested paths, the crowd, then the objects.
    void Step(float dt);

private:
    friend class NavAgent;
    friend class NavSurface;
    struct Impl;

    void Add(NavSurface& surface);
    void Remove(NavSurface& surface);
    void Add(NavAgent& agent);
    void Remove(NavAgent& agent);
    bool RequestPath(NavAgent& agent, Vec3 target);
    void ResetPath(NavAgent& agent);
    bool Warp(NavAgent& agent, Vec3 position);

    std::unique_ptr<Impl> impl_;
};

}  // namespace kv
