#pragma once
// NavSurface: the water that ships may sail, baked into a navigation mesh. The walkable area is a flat
// quad of `size` at the object's height, centred on its world position, minus the footprints of the
// solid colliders on `obstacleLayers` in the same scene, kept `agentRadius` away from every edge.
// Scenes bake it on the loader thread (NavigationBaker::Install); surfaces made in code call BakeNow.

#include <memory>

#include "engine/core/component.h"
#include "engine/math/layer_bits.h"
#include "engine/math/vec2.h"

namespace kv {

class NavMesh;
class NavigationWorld;

class NavSurface : public Component {
    KV_COMPONENT(NavSurface)
public:
    static void Describe(Schema<NavSurface>& s);

    /// What `obstacleLayers` is for surfaces made from now on (none until the game says).
    static void SetDefaultObstacleLayers(LayerBits layers);
    NavSurface();
    ~NavSurface() override;

    /// World units in x and z; the object's rotation and scale are not applied.
    Vec2 size{120, 120};
    /// Clearance from obstacles and from the edge of the area: the ships' half width.
    float agentRadius = 1.2f;
    /// Horizontal cell of the bake: smaller follows the shapes more closely and bakes more slowly.
    float cellSize = 0.3f;
    /// Defaults to the "Obstacle" layer (as the layer table names it when the surface is made).
    LayerBits obstacleLayers;

    /// Bakes now, on this thread, against the colliders of this surface's scene (its own hierarchy when it
    /// is in none). Throws std::runtime_error naming the object when nothing walkable would remain.
    void BakeNow();
    /// Null until baked. Agents move onto a new mesh at the next navigation step.
    const std::shared_ptr<const NavMesh>& Mesh() const { return mesh_; }
    bool IsBaked() const { return mesh_ != nullptr; }
    void SetMesh(std::shared_ptr<const NavMesh> mesh);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationWorld;
    std::shared_ptr<const NavMesh> mesh_;
    NavigationWorld* world_ = nullptr;
    bool bakeFailed_ = false;  // a lazy bake is not retried every frame
};

}  // namespace kv
