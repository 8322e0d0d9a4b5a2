#pragma once
// MeshRenderer: draws a mesh at its object's placement in a material colour. The mesh is the object's
// DynamicMesh when it has one, else the built-in mesh or .obj file named by `mesh`.

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/placement.h"
#include "engine/core/object.h"
#include "engine/math/rgba.h"
#include "engine/math/quat.h"
#include "engine/math/vec3.h"
#include "engine/render/mat4.h"
#include "engine/render/mesh.h"

namespace kv {

class DynamicMesh;
class RenderSystem;

class MeshRenderer : public Component, private PlacementWatcher {
    KV_COMPONENT(MeshRenderer)
public:
    static void Describe(Schema<MeshRenderer>& s);

    /// A built-in mesh ("ship", "water", ... see procedural_meshes.h) or a path under assets/ ("meshes/x.obj").
    std::string mesh;
    /// Tints the mesh; an alpha below 1 draws it see-through (after the solid meshes, back to front).
    Rgba color = Rgba::White();
    /// Tints the mesh's accent parts (sails, flags) instead of `color`.
    Rgba secondColor = Rgba::White();
    /// Flat colour without light (view cones, markers on the water).
    bool unlit = false;
    /// Both faces drawn (open meshes such as a cone on the water seen from below).
    bool doubleSided = false;

    /// The material colour, for tweens and game code.
    Rgba Color() const { return color; }
    void SetColor(Rgba c) { color = c; }

    /// The mesh to draw now, or null when there is none (an unknown name is logged once).
    std::shared_ptr<const Mesh> CurrentMesh();

    ~MeshRenderer() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    RenderSystem* renderSystem_ = nullptr;  // while registered
    uint32_t renderSlot_ = 0;               // where it stood in its list (a hint)
    // Told when its object's world placement goes stale after it was read: until then the placement it
    // was last drawn at still holds, and nothing of it need be read again. Told while no frames are
    // drawn, it stops listening until a draw reads the placement again.
    void PlacementChanged() override;
    void ListenAgain();
    bool watching_ = false;
    bool placementMoved_ = true;
    // The model matrix of the placement it was last drawn at (most meshes stand still between frames).
    struct DrawnAt {
        Vec3 position, scale;
        Quat rotation;
        Mat4 model;
        bool valid = false;
    } drawnAt_;
    friend class DynamicMesh;
    std::string resolvedName_;
    std::shared_ptr<const Mesh> resolved_;
    // The object's first DynamicMesh, looked up again only after one was created or destroyed on it.
    Ref<DynamicMesh> dynamic_;
    bool dynamicKnown_ = false;
};

}  // namespace kv
