#pragma once
// MeshBuilder: low-poly models made in code, for the engine's own meshes and for the ones a game
// registers with the mesh library.

#include <memory>
#include <string>
#include <vector>

#include "engine/math/quat.h"
#include "engine/math/rgba.h"
#include "engine/math/vec3.h"
#include "engine/render/mesh.h"

namespace kv {

/// Builds flat-shaded geometry: every triangle has its own three vertices, so each face keeps one colour.
/// Faces are turned to point away from an "inside" point, which keeps the winding right without care
/// at every call.
class MeshBuilder {
public:
    void TriRaw(Vec3 a, Vec3 b, Vec3 c, Rgba col, float accent);
    void Tri(Vec3 a, Vec3 b, Vec3 c, Rgba col, float accent, Vec3 inside);
    /// Thin parts seen from both sides (sails, flags).
    void TwoSided(Vec3 a, Vec3 b, Vec3 c, Rgba col, float accent);
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Rgba col, float accent, Vec3 inside);
    void Box(Vec3 center, Vec3 half, Rgba col, float accent = 0, Quat rot = Quat::Identity());
    /// A frustum from `from` (radius r0) to `to` (radius r1); r1 = 0 makes a cone.
    void Cylinder(Vec3 from, Vec3 to, float r0, float r1, int segments, Rgba col, float accent = 0, bool caps = true);
    /// A lumpy ball: `jitter` moves each grid point in or out by up to that fraction of the radius.
    void Ball(Vec3 center, Vec3 radii, int rings, int segments, Rgba col, float jitter = 0, int seed = 0,
              float flattenBelow = -1e9f, float shadeVariation = 0);

    static float Hash(int a, int b, int seed);
    /// The colour brightened or darkened a little per face, for the hand-made low-poly look.
    static Rgba Shade(Rgba c, float variation, int face, int seed);

    std::shared_ptr<Mesh> Finish(const std::string& name);

private:
    std::vector<Vec3> vertices_;
    std::vector<Rgba> colors_;
    std::vector<float> accents_;
};

}  // namespace kv
