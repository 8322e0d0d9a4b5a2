#pragma once
// FieldOfViewPresenter: a ship's reach drawn on the water as a flat fan, cut short where a ray from its
// origin meets an obstacle, the outline refined at obstacle edges by bisection. Drawn at the end of the
// first frame; with redrawWhenMoved also again in a physics step after the ship has moved or turned (at
// most one fan per step), so the cut follows the obstacles as the ship sails; in open water the last open
// fan's mesh is kept. Nothing is cast while nothing draws the frames (headless runs): the first fan waits
// for the first physics step that is drawn.

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/layer_bits.h"
#include "engine/math/quat.h"
#include "engine/math/rgba.h"
#include "engine/math/vec3.h"
#include "engine/render/dynamic_mesh.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/routines/routine.h"
#include "game/libraries/utilities/seen_only.h"

namespace GameCore {

class FieldOfViewPresenter : public kv::Component {
    KV_COMPONENT(FieldOfViewPresenter)
public:
    static void Describe(kv::Schema<FieldOfViewPresenter>& s);

    struct ViewCastInfo {
        ViewCastInfo(bool hit_, kv::Vec3 point_, float distance_, float angle_)
            : hit(hit_), point(point_), distance(distance_), angle(angle_) {}
        bool hit;
        kv::Vec3 point;
        float distance;
        float angle;
    };
    struct EdgeInfo {
        EdgeInfo(kv::Vec3 a, kv::Vec3 b) : pointA(a), pointB(b) {}
        kv::Vec3 pointA;
        kv::Vec3 pointB;
    };

    /// Full opening in degrees and ray length; the controller sets both at its start.
    float viewAngle = 0;
    float viewRadius = 0;

    /// Fades the cone's colour to detectedColor (true) or idleColor over colorTransitionTime.
    void UpdateMaterial(bool detectedMode);

    /// Rays of one fan: viewAngle x meshResolution rounded, halves to even; 0 when no cone can be drawn.
    int RayCount() const;
    /// Draws the fan now. A cone that cannot be drawn (fewer than one ray, an angle or a radius that is not
    /// above 0) is left empty with one warning.
    void DrawFOV();
    /// The outline of the last fan, in world space.
    const std::vector<kv::Vec3>& Points() const;
    int FansDrawn() const { return fans_; }

    ~FieldOfViewPresenter() override { placed_.Unwatch(); }
    void OnCreate() override;
    void OnEnable() override { placed_.Watch(Place()); }
    void OnDisable() override { placed_.Unwatch(); }
    void OnStart() override;
    void OnPhysicsStep() override;

private:
    static void Wake(kv::Component& c);
    kv::Routine BuildAtEndOfFrame();
    ViewCastInfo ViewCast(float globalAngle) const;
    EdgeInfo FindEdge(const ViewCastInfo& minViewCast, const ViewCastInfo& maxViewCast) const;
    kv::Vec3 DirFromAngle(float angleInDegrees, bool angleIsGlobal) const;
    /// The outline of a fan of n + 1 rays over `angle` degrees about heading h, from castOrigin_.
    void CastOutline(int n, float angle, float h) const;
    /// The mesh of the outline, in the cone's local space.
    void DrawMesh(float step);

    kv::LayerBits obstacleMask;
    float meshResolution = 0;
    int edgeResolveIteration = 0;
    float edgeDstThreshold = 0;
    kv::Ref<kv::DynamicMesh> viewMeshFilter;
    kv::Rgba idleColor = kv::Rgba::White();
    kv::Rgba detectedColor = kv::Rgba::White();
    float colorTransitionTime = 0.75f;
    bool redrawWhenMoved = false;
    std::shared_ptr<kv::Mesh> _viewMesh;
    kv::Ref<kv::MeshRenderer> _viewMeshMat;

    kv::Vec3 castOrigin_{};  // the ship's position for the rays of one fan, read once per fan
    bool openWater_ = false;  // nothing on the obstacle layers within the fan's reach: every ray misses
    mutable std::vector<kv::Vec3> points_;
    // The open-water fan the mesh shows (no rays when 0), and the heading of a fan that reused it, whose
    // outline is cast when asked for.
    struct OpenFan {
        int rays = 0;
        float angle = 0, radius = 0;
        kv::Vec3 scale{};
    };
    OpenFan drawnOpen_;
    kv::Quat outlineRotation_{};
    mutable bool outlineStale_ = false;
    mutable std::vector<char> open_;  // per point: its ray met nothing, so it lies on the fan's arc
    std::vector<kv::Vec3> vertices_;
    std::vector<int> triangles_;
    bool built_ = false;
    bool warned_ = false;
    int fans_ = 0;
    bool pending_ = false;  // built, but not drawn yet because nothing drew the frames
    MovedFlag placed_;      // the cone moved or turned since its position and heading were last read
    kv::Vec3 drawnAt_{};
    kv::Vec3 drawnForward_{};  // flat and of unit length; zero when the ship faced straight up or down
};

}  // namespace GameCore
