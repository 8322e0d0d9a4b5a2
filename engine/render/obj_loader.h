#pragma once
// Wavefront OBJ meshes from assets/meshes: positions, optional vertex colours ("v x y z r g b"), faces
// (polygons are fanned). OBJ files are right-handed, so x is mirrored and the winding turned.

#include <memory>
#include <string>
#include <string_view>

#include "engine/render/mesh.h"

namespace kv {

class ObjLoader {
public:
    /// The mesh in the text; throws std::runtime_error naming `source` and the line for bad data.
    static std::shared_ptr<Mesh> Parse(std::string_view text, const std::string& source);
};

}  // namespace kv
