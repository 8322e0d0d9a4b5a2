#pragma once
// Helpers: shared waits for timed routines, the pointer-over-interface test, and small geometry and curve
// functions. Process-wide state: the cache of waits only.

#include <unordered_map>

#include "engine/math/curve.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "engine/routines/routine.h"

namespace kv {
class Camera;
class UiRect;
}  // namespace kv

namespace QuenlowGames::Utils {

class Helpers {
public:
    /// One shared wait per exact duration (seconds of game time); the reference stays valid for the process.
    static const kv::WaitSeconds& GetWait(float time);
    /// The primary pointer lies over at least one interface element that takes touches.
    static bool IsOverUI();
    /// x and y of the world point where the camera's ray through the element's screen position meets the
    /// plane of the element's object (its position, facing its forward); NaN when the ray runs along it.
    static kv::Vec2 GetWorldPositionOfCanvasElement(const kv::UiRect& element, const kv::Camera& camera);
    /// The point of the infinite line through both ends nearest to `point`, not limited to the segment.
    /// Ends 1e-5 or less apart give NaN in every component.
    static kv::Vec3 NearestPoint(kv::Vec3 lineStart, kv::Vec3 lineEnd, kv::Vec3 point);
    /// Time and value of every key swapped, tangents flat. Keys that land on one time keep the first.
    static kv::Curve GetInverseCurve(const kv::Curve& curve);
    /// GetInverseCurve(curve) evaluated at `value`.
    static float InverseEvaluate(const kv::Curve& curve, float value);

    /// Tests only: forgets the cached waits.
    static void ResetForTests();

private:
    static std::unordered_map<float, kv::WaitSeconds>& WaitDictionary();
};

}  // namespace QuenlowGames::Utils
