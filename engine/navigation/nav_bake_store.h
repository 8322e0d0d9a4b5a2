#pragma once
// Navigation meshes baked ahead of time and kept beside their scene ("scenes/Level01.scene.json" has
// "scenes/Level01.nav"), so that a level load reads a mesh instead of baking one. Each stored mesh carries
// a fingerprint of what it was baked from (the surface's settings and the outlines of its obstacles); a
// load whose scene gives another fingerprint bakes afresh and warns. `korvessa-navbake` writes the files.
//
// The file: "KVNAV" and a format number, then per surface its object path, fingerprint and Detour's own
// tile data (native byte order; Detour refuses data of another order or version, which then rebakes).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class NavMesh;
class NavSurface;
class SceneObject;
struct NavBakeInput;

struct StoredNavMesh {
    std::string surface;  // the surface's object path in the scene
    uint64_t fingerprint = 0;
    std::vector<unsigned char> data;  // Detour's tile data
};

/// How a scene's stored meshes compare with the scene.
struct NavBakeState {
    std::string surface;
    enum Kind { Fresh, Stale, Missing } kind = Missing;
};

class NavBakeStore {
public:
    /// "scenes/X.scene.json" -> "scenes/X.nav"; any other name gets ".nav" added.
    static std::filesystem::path FileFor(const std::filesystem::path& sceneFile);

    /// Of everything a bake reads, with coordinates rounded to 1e-4 (a tenth of a thousandth of a cell) so
    /// that the last bit of a float computed elsewhere does not count.
    static uint64_t Fingerprint(const NavBakeInput& input);

    /// The stored meshes of a file; empty when there is none. Throws std::runtime_error naming the file
    /// when it is there but not a whole file of this format.
    static std::vector<StoredNavMesh> Read(const std::filesystem::path& file);
    /// Writes the file at once (through a temporary file beside it). Throws std::runtime_error.
    static void Write(const std::filesystem::path& file, const std::vector<StoredNavMesh>& meshes);

    /// Bakes every surface under `roots` (inactive ones too) for storing.
    static std::vector<StoredNavMesh> BakeForStore(const std::vector<SceneObject*>& roots);
    /// Compares the stored meshes with the scene built from `roots`, one entry per surface.
    static std::vector<NavBakeState> Compare(const std::vector<SceneObject*>& roots,
                                             const std::vector<StoredNavMesh>& stored);

    /// Gives every surface under `roots` its stored mesh when the fingerprint matches, and bakes the others
    /// with a warning naming `sceneFile`. Throws std::runtime_error when a surface cannot be baked.
    static void LoadOrBake(const std::vector<SceneObject*>& roots, const std::filesystem::path& sceneFile,
                           const std::filesystem::path& navFile);
};

}  // namespace kv
