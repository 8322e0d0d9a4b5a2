/*
 * Unrelated static helpers: cached waits, a pointer test, and line, curve and plane calculations.
 * Only the waits keep state, in one map that GetWait fills on demand and ResetForTests empties.
 * The rest work from their arguments or the current input, and the two geometric functions report
 * a case without an answer as NaN, which callers must test for.
 */
#include "game/libraries/utilities/helpers.h"

#include <cmath>
#include <limits>

#include "engine/render/camera.h"
#include "engine/ui/ui_rect.h"

#include "engine/input/input_system.h"
#include "engine/ui/ui_raycast.h"

namespace QuenlowGames::Utils {

std::unordered_map<float, kv::WaitSeconds>& Helpers::WaitDictionary() {
    static std::unordered_map<float, kv::WaitSeconds> waits;
    return waits;
}

const kv::WaitSeconds& Helpers::GetWait(float time) {
    auto& waits = WaitDictionary();
    if (auto it = waits.find(time); it != waits.end()) return it->second;
    // Map nodes never move, so the reference handed out survives later insertions.
    return waits.emplace(time, kv::WaitSeconds{time}).first->second;
}

bool Helpers::IsOverUI() { return kv::UiRaycast::IsOverUi(kv::Input::PointerPosition()); }

// Projects the point on the line's unit direction: from (0, 0, 0) to (10, 0, 0) with point (12, 5,
// 0), t is 12 and the result (12, 0, 0), past the end.
kv::Vec3 Helpers::NearestPoint(kv::Vec3 lineStart, kv::Vec3 lineEnd, kv::Vec3 point) {
    const kv::Vec3 d = lineEnd - lineStart;
    const float length = d.Length();
    const kv::Vec3 dir = length > 1e-5f ? d / length : kv::Vec3::Zero();
    // With coincident ends this is 0 / 0: the NaN is the documented result, not guarded.
    const float t = kv::Vec3::Dot(point - lineStart, dir) / kv::Vec3::Dot(dir, dir);
    return lineStart + dir * t;
}

kv::Curve Helpers::GetInverseCurve(const kv::Curve& curve) {
    kv::Curve inverse;
    // A key at time 2 with value 8 becomes one at time 8 with value 2.
    for (const kv::Keyframe& key : curve.Keys()) inverse.AddKey({key.value, key.time, 0.0f, 0.0f});
    return inverse;
}

// Builds the whole inverse on each call; for many lookups keep one GetInverseCurve result.
float Helpers::InverseEvaluate(const kv::Curve& curve, float value) { return GetInverseCurve(curve).Evaluate(value); }

kv::Vec2 Helpers::GetWorldPositionOfCanvasElement(const kv::UiRect& element, const kv::Camera& camera) {
    const kv::Ray ray = camera.ScreenPointToRay(element.GetScreenRect().Center());
    const kv::Placement& plane = element.Place();
    const kv::Vec3 normal = plane.Forward();
    const float along = kv::Vec3::Dot(ray.direction, normal);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A ray parallel to the plane would make the division below blow up.
    if (std::fabs(along) < 1e-6f) return {nan, nan};
    const float t = kv::Vec3::Dot(plane.Position() - ray.origin, normal) / along;
    const kv::Vec3 hit = ray.origin + ray.direction * t;
    return {hit.x, hit.y};
}

// Destroys the cached waits, so no reference from GetWait may be used afterwards.
void Helpers::ResetForTests() { WaitDictionary().clear(); }

}  // namespace QuenlowGames::Utils
