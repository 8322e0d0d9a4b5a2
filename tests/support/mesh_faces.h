#pragma once
// A mesh's triangles read as faces, for tests of which way models face.

#include "engine/render/mesh.h"

namespace kv::test {

inline Vec3 FaceNormal(const Mesh& m, int t) {
    const auto& v = m.Vertices();
    const auto& i = m.Triangles();
    const Vec3 a = v[i[t * 3]], b = v[i[t * 3 + 1]], c = v[i[t * 3 + 2]];
    return Vec3::Cross(b - a, c - a);
}

inline Vec3 FaceCentre(const Mesh& m, int t) {
    const auto& v = m.Vertices();
    const auto& i = m.Triangles();
    return (v[i[t * 3]] + v[i[t * 3 + 1]] + v[i[t * 3 + 2]]) / 3.0f;
}

}  // namespace kv::test
