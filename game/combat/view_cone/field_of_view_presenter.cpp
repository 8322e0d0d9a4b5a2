#include "game/combat/view_cone/field_of_view_presenter.h"
#include "engine/core/placement.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/render/render_system.h"
#include "engine/tween/tween_service.h"
#include "game/libraries/utilities/seen_only.h"

namespace GameCore {

namespace {
// A ship that has moved less than this, or turned less, keeps the fan it has.
constexpr float kRedrawDistance = 0.2f;
constexpr float kRedrawDegrees = 1.5f;
const float kRedrawCos = std::cos(kRedrawDegrees * kv::Mathf::Deg2Rad);
// A chord of this many degrees strays from its arc by 1 - cos(3.6) = 0.2 % of the radius at most: a
// quarter of a pixel for the largest cone on a phone's screen.
constexpr float kArcChordDegrees = 7.2f;

// The heading as a flat unit vector: turns are compared by a dot product, with no angles to compute.
kv::Vec3 FlatForward(const kv::Placement& place) {
    const kv::Vec3 f = place.Forward();
    const float length = std::sqrt(f.x * f.x + f.z * f.z);
    return length > 1e-6f ? kv::Vec3{f.x / length, 0, f.z / length} : kv::Vec3{};
}
}  // namespace

void FieldOfViewPresenter::Describe(kv::Schema<FieldOfViewPresenter>& s) {
    s.Field("viewAngle", &FieldOfViewPresenter::viewAngle);
    s.Field("viewRadius", &FieldOfViewPresenter::viewRadius);
    s.Field("obstacleMask", &FieldOfViewPresenter::obstacleMask);
    s.Field("meshResolution", &FieldOfViewPresenter::meshResolution);
    s.Field("edgeResolveIteration", &FieldOfViewPresenter::edgeResolveIteration);
    s.Field("edgeDstThreshold", &FieldOfViewPresenter::edgeDstThreshold);
    s.Field("viewMeshFilter", &FieldOfViewPresenter::viewMeshFilter);
    s.Field("idleColor", &FieldOfViewPresenter::idleColor);
    s.Field("detectedColor", &FieldOfViewPresenter::detectedColor);
    s.Field("colorTransitionTime", &FieldOfViewPresenter::colorTransitionTime);
    s.Field("redrawWhenMoved", &FieldOfViewPresenter::redrawWhenMoved);
}

void FieldOfViewPresenter::OnCreate() {
    if (viewMeshFilter) _viewMeshMat = viewMeshFilter->Owner().GetComponent<kv::MeshRenderer>();
}

void FieldOfViewPresenter::OnStart() { StartRoutine(BuildAtEndOfFrame()); }

kv::Routine FieldOfViewPresenter::BuildAtEndOfFrame() {
    co_await kv::WaitEndOfFrame{};
    _viewMesh = std::make_shared<kv::Mesh>("ViewMesh");
    if (viewMeshFilter) viewMeshFilter->SetMesh(_viewMesh);
    if (_viewMeshMat) _viewMeshMat->SetColor(idleColor);
    built_ = true;
    if (kv::RenderSystem::CurrentDraws()) DrawFOV();
    else pending_ = true;
}

void FieldOfViewPresenter::Wake(kv::Component& c) {
    auto& p = static_cast<FieldOfViewPresenter&>(c);
    p.placed_.moved = true;  // unread while asleep: look again
    p.SetPassIdle(false);
}

void FieldOfViewPresenter::OnPhysicsStep() {
    if (!kv::RenderSystem::CurrentDraws()) {
        // Nothing is cast until a frame is drawn: out of the physics steps till then.
        if (kv::Runtime* r = Owner().GetRuntime()) {
            SetPassIdle(true);
            r->GetService<GameCore::SeenOnly>().Sleep(*this, &FieldOfViewPresenter::Wake);
        }
        return;
    }
    if (!built_ || (!redrawWhenMoved && !pending_)) {
        placed_.moved = true;  // unread meanwhile: look when it redraws again
        return;
    }
    if (pending_) return DrawFOV();
    // Neither moved nor turned since the last look: the same position and heading, the same answer.
    if (!placed_.moved) return;
    placed_.moved = false;
    const kv::Vec3 here = Place().Position();
    const kv::Vec3 forward = FlatForward(Place());
    const bool turned = forward.x * drawnForward_.x + forward.z * drawnForward_.z < kRedrawCos;
    if ((here - drawnAt_).SqrLength() < kRedrawDistance * kRedrawDistance && !turned) return;
    DrawFOV();
}

void FieldOfViewPresenter::UpdateMaterial(bool detectedMode) {
    kv::MeshRenderer* r = _viewMeshMat.Get();
    if (!r) return;
    kv::Tweens::To([r] { return r->Color(); }, [r](kv::Rgba c) { r->SetColor(c); }, detectedMode ? detectedColor : idleColor,
                   colorTransitionTime, r);
}

int FieldOfViewPresenter::RayCount() const {
    if (!(viewAngle > 0) || !(viewRadius > 0) || !std::isfinite(viewAngle * meshResolution)) return 0;
    const float n = std::nearbyint(viewAngle * meshResolution);  // the default rounding: halves to even
    return n >= 1 && n < 1e6f ? static_cast<int>(n) : 0;
}

kv::Vec3 FieldOfViewPresenter::DirFromAngle(float angleInDegrees, bool angleIsGlobal) const {
    if (!angleIsGlobal) angleInDegrees += Place().EulerAngles().y;
    const float g = angleInDegrees * kv::Mathf::Deg2Rad;
    return {std::sin(g), 0, std::cos(g)};
}

FieldOfViewPresenter::ViewCastInfo FieldOfViewPresenter::ViewCast(float globalAngle) const {
    const kv::Vec3 dir = DirFromAngle(globalAngle, true);
    const kv::Vec3 origin = castOrigin_;
    kv::RaycastHit hit;
    if (!openWater_ && kv::Physics::Raycast(origin, dir, viewRadius, obstacleMask, hit)) {
        return ViewCastInfo(true, hit.point, hit.distance, globalAngle);
    }
    return ViewCastInfo(false, origin + dir * viewRadius, viewRadius, globalAngle);
}

FieldOfViewPresenter::EdgeInfo FieldOfViewPresenter::FindEdge(const ViewCastInfo& minViewCast,
                                                              const ViewCastInfo& maxViewCast) const {
    kv::Vec3 pointA{}, pointB{};
    float lo = minViewCast.angle, hi = maxViewCast.angle;
    for (int i = 0; i < edgeResolveIteration; ++i) {
        const float m = (lo + hi) / 2;
        const ViewCastInfo c = ViewCast(m);
        const bool same = c.hit == minViewCast.hit && std::fabs(minViewCast.distance - c.distance) <= edgeDstThreshold;
        if (same) {
            lo = m;
            pointA = c.point;
        } else {
            hi = m;
            pointB = c.point;
        }
    }
    return EdgeInfo(pointA, pointB);
}

void FieldOfViewPresenter::DrawFOV() {
    const int n = RayCount();
    pending_ = false;
    drawnAt_ = castOrigin_ = Place().Position();
    drawnForward_ = FlatForward(Place());
    // A ray can hit only what touches the ball that the fan sweeps (a little larger, for rounding): in open
    // water, most of the time, one query stands for all the fan's rays.
    bool near = false;
    kv::Physics::OverlapSphere(castOrigin_, viewRadius * 1.001f + 0.01f, obstacleMask, [&near](kv::Collider&) {
        near = true;
        return false;
    });
    openWater_ = !near;
    outlineStale_ = false;
    if (n < 1) {
        points_.clear();
        drawnOpen_ = {};
        if (!warned_) {
            warned_ = true;
            kv::Log::Warning(Owner().Path() + ": view cone not drawn: viewAngle " + std::to_string(viewAngle) +
                             " x meshResolution " + std::to_string(meshResolution) + " gives no ray, or viewRadius " +
                             std::to_string(viewRadius) + " is not above 0");
        }
        if (_viewMesh) _viewMesh->Clear();
        return;
    }
    ++fans_;
    // Where no ray can meet anything, the fan seen from the ship is the same arc wherever the ship is and
    // whichever way it heads, as long as it sails upright: the mesh drawn for the last such fan still shows
    // it, and the outline in world space is worked out only if asked for.
    const kv::Quat rotation = Place().Rotation();
    const kv::Vec3 scale = Place().LossyScale();
    const bool upright = Place().Up().y > 1 - 1e-6f;
    if (openWater_ && upright && _viewMesh && drawnOpen_.rays == n && drawnOpen_.angle == viewAngle &&
        drawnOpen_.radius == viewRadius && drawnOpen_.scale == scale) {
        outlineRotation_ = rotation;
        outlineStale_ = true;
        return;
    }
    drawnOpen_ = {};
    CastOutline(n, viewAngle, rotation.EulerAngles().y);
    if (!_viewMesh) return;
    if (openWater_ && upright) drawnOpen_ = {n, viewAngle, viewRadius, scale};
    DrawMesh(viewAngle / static_cast<float>(n));
}

const std::vector<kv::Vec3>& FieldOfViewPresenter::Points() const {
    if (outlineStale_) {
        // A reused open-water fan: every ray met nothing, from where the ship was then.
        outlineStale_ = false;
        CastOutline(drawnOpen_.rays, drawnOpen_.angle, outlineRotation_.EulerAngles().y);
    }
    return points_;
}

void FieldOfViewPresenter::CastOutline(int n, float angle, float h) const {
    points_.clear();
    const float step = angle / static_cast<float>(n);
    ViewCastInfo previous(false, {}, 0, 0);
    open_.clear();
    for (int i = 0; i <= n; ++i) {
        const ViewCastInfo c = ViewCast(h - angle / 2 + step * static_cast<float>(i));
        if (i > 0) {
            const bool jump = previous.hit && c.hit && std::fabs(previous.distance - c.distance) > edgeDstThreshold;
            if (previous.hit != c.hit || jump) {
                const EdgeInfo e = FindEdge(previous, c);
                if (!(e.pointA == kv::Vec3::Zero())) {
                    points_.push_back(e.pointA);
                    open_.push_back(false);
                }
                if (!(e.pointB == kv::Vec3::Zero())) {
                    points_.push_back(e.pointB);
                    open_.push_back(false);
                }
            }
        }
        points_.push_back(c.point);
        open_.push_back(!c.hit);
        previous = c;
    }
}

void FieldOfViewPresenter::DrawMesh(float step) {

    // Along a run of rays that met nothing the outline is an arc, and the eye cannot tell it from chords
    // that stray from it by a fraction of a pixel: the mesh keeps every `every`-th of their points (and the
    // ends of each run), so the fan is a few wide triangles instead of a sliver a ray, each of which the
    // software renderer sets up, bins and shades along its edges on its own.
    const int every = std::max(1, static_cast<int>(kArcChordDegrees / step));
    vertices_.clear();
    vertices_.push_back(kv::Vec3::Zero());
    // InverseTransformPoint's arithmetic with the ship's world values read once, not once per point.
    const kv::Quat inverse = Place().Rotation().Inverse();
    const kv::Vec3 scale = Place().LossyScale();
    const auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    int along = 0;  // open points since the last one kept
    for (size_t i = 0; i < points_.size(); ++i) {
        const bool inRun = open_[i] && i > 0 && i + 1 < points_.size() && open_[i - 1] && open_[i + 1];
        along = inRun ? along + 1 : 0;
        if (inRun && along < every) continue;
        along = 0;
        const kv::Vec3 d = inverse * (points_[i] - castOrigin_);
        vertices_.push_back({safeDiv(d.x, scale.x), safeDiv(d.y, scale.y), safeDiv(d.z, scale.z)});
    }
    triangles_.clear();
    for (size_t k = 0; k + 3 <= vertices_.size(); ++k) {
        triangles_.push_back(0);
        triangles_.push_back(static_cast<int>(k + 1));
        triangles_.push_back(static_cast<int>(k + 2));
    }
    _viewMesh->Clear();
    _viewMesh->SwapVertices(vertices_);
    _viewMesh->SwapTriangles(triangles_);
    _viewMesh->RecalculateNormals();
}

}  // namespace GameCore
