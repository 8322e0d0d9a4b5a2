/*
 * Keeps baked navigation meshes in a binary file beside the scene, so that loading can skip the
 * bake while the scene's navigation input is unchanged. Each surface is stored under its object
 * path with a fingerprint of its bake input and a checksum of its tile data. Baking for the store
 * and Write produce the file; Read checks it part by part. At load each surface is matched by
 * path, then by fingerprint, and whatever cannot be used is baked on the spot with a warning.
 */
#include "engine/navigation/nav_bake_store.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "engine/core/file_reader.h"
#include "engine/core/json_limits.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_surface.h"
#include "engine/navigation/nav_tile_check.h"
#include "engine/navigation/navigation_baker.h"

namespace kv {
namespace {

constexpr char kMagic[5] = {'K', 'V', 'N', 'A', 'V'};
constexpr uint32_t kFormat = 1;
// Raise with any change to how Bake turns its input into a mesh: every stored mesh is then stale.
constexpr uint64_t kBakeVersion = 1;
// Read tests a stored length against these limits before it resizes anything, so a damaged length
// field cannot ask for gigabytes. Mesh data may take up to 67108864 bytes.
constexpr uint32_t kMaxPath = 4096;
constexpr uint32_t kMaxData = 64u << 20;

// 64-bit FNV-1a. Each result depends on the order of the bytes, and the values end up in stored
// files, so a change here makes existing checksums and fingerprints mismatch.
class Hash {
public:
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 0x100000001b3ull;
    }
    void Int(int64_t v) { Bytes(&v, sizeof v); }
    // Rounds to steps of 0.0001, so float noise below that mostly leaves a fingerprint alone:
    // 1.23456 and 1.23464 both hash as 12346. A -0 hashes like 0.
    void Coord(float v) { Int(std::llround(static_cast<double>(v) * 1e4)); }
    uint64_t Value() const { return h_; }

private:
    uint64_t h_ = 0xcbf29ce484222325ull;
};

uint64_t Checksum(const std::vector<unsigned char>& data) {
    Hash h;
    h.Bytes(data.data(), data.size());
    return h.Value();
}

// Writes the value's bytes as they lie in memory, without a fixed byte order; Reader::Get must be
// called with the same type at the same place in the sequence.
template <class T>
void Put(std::ostream& out, T v) {
    out.write(reinterpret_cast<const char*>(&v), sizeof v);
}

// A cursor over the bytes of a whole file. Each read either succeeds in full and moves on, or
// throws an error that names the file and the part being read.
class Reader {
public:
    Reader(const std::filesystem::path& file, std::vector<unsigned char> bytes) : file_(file), bytes_(std::move(bytes)) {}
    template <class T>
    T Get(const char* what) {
        T v;
        Take(&v, sizeof v, what);
        return v;
    }
    void Take(void* out, size_t n, const char* what) {
        // at_ stays within the size, so the subtraction cannot wrap, whereas at_ + n could for a
        // huge n.
        if (bytes_.size() - at_ < n) Fail(std::string("ends inside ") + what);
        if (n == 0) return;  // an empty part has no storage to copy into
        std::memcpy(out, bytes_.data() + at_, n);
        at_ += n;
    }
    bool AtEnd() const { return at_ == bytes_.size(); }
    [[noreturn]] void Fail(const std::string& why) const {
        throw std::runtime_error("navigation file '" + ShownText(file_.string(), 200) + "': " + why);
    }

private:
    std::filesystem::path file_;
    std::vector<unsigned char> bytes_;
    size_t at_ = 0;
};

// The order follows the roots, and it matters: surfaces that share a path are paired with stored
// entries in this order, so baking and loading must both list them through here.
std::vector<NavSurface*> SurfacesOf(const std::vector<SceneObject*>& roots) {
    std::vector<NavSurface*> out;
    for (SceneObject* root : roots) {
        for (NavSurface* s : root->GetComponentsInChildren<NavSurface>(true)) out.push_back(s);
    }
    return out;
}

// The stored mesh for a surface: the first unused one with its path (two surfaces may share a path).
const StoredNavMesh* Find(const std::vector<StoredNavMesh>& stored, std::vector<bool>& used, const std::string& path) {
    // With two entries for one path, the first call takes the earlier one and marks it, and the
    // second call gets the later one. used must be as long as stored.
    for (size_t i = 0; i < stored.size(); ++i) {
        if (!used[i] && stored[i].surface == path) {
            used[i] = true;
            return &stored[i];
        }
    }
    return nullptr;
}

}  // namespace

std::filesystem::path NavBakeStore::FileFor(const std::filesystem::path& sceneFile) {
    std::string name = sceneFile.filename().string();
    const std::string suffix = ".scene.json";
    // "harbour.scene.json" gives "harbour.nav", while "harbour.json" keeps its whole name and
    // gives "harbour.json.nav". The strict size test keeps a bare ".scene.json" from being cut to
    // an empty name.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        name.resize(name.size() - suffix.size());
    }
    return sceneFile.parent_path() / (name + ".nav");
}

// Every input that can change the baked mesh has to be hashed here; one left out would let an
// outdated mesh pass as fresh.
uint64_t NavBakeStore::Fingerprint(const NavBakeInput& in) {
    Hash h;
    h.Int(static_cast<int64_t>(kBakeVersion));
    for (float v : {in.center.x, in.center.y, in.center.z, in.size.x, in.size.y, in.agentRadius, in.cellSize}) {
        h.Coord(v);
    }
    // The counts mark where each footprint ends. Without them, outlines of 3 and 4 points would
    // hash the same as 4 and 3 made of the same run of points.
    h.Int(static_cast<int64_t>(in.footprints.size()));
    for (const NavFootprint& f : in.footprints) {
        h.Int(static_cast<int64_t>(f.size()));
        for (Vec2 p : f) {
            h.Coord(p.x);
            h.Coord(p.y);
        }
    }
    return h.Value();
}

std::vector<StoredNavMesh> NavBakeStore::Read(const std::filesystem::path& file) {
    std::string text;
    try {
        text = ReadWholeFile(file, FileKind::NavBake);
    } catch (const FileReadError& e) {
        // No file simply means nothing is stored yet; other read failures throw. The empty Reader
        // below serves only to word the error like the rest.
        if (e.Cause() == FileReadError::Why::Missing) return {};
        Reader(file, {}).Fail(e.Cause() == FileReadError::Why::Folder ? "is a folder, not a navigation file" : e.Reason());
    }
    Reader r(file, std::vector<unsigned char>(text.begin(), text.end()));
    char magic[sizeof kMagic];
    r.Take(magic, sizeof magic, "the file's mark");
    if (std::memcmp(magic, kMagic, sizeof kMagic) != 0) r.Fail("not a navigation file");
    if (const auto format = r.Get<uint32_t>("the format"); format != kFormat) {
        r.Fail("format " + std::to_string(format) + ", expected " + std::to_string(kFormat));
    }
    // The count is not used to reserve memory: one that is too high just runs into the end of the
    // bytes and fails there.
    const auto count = r.Get<uint32_t>("the surface count");
    std::vector<StoredNavMesh> out;
    for (uint32_t i = 0; i < count; ++i) {
        StoredNavMesh m;
        const auto pathSize = r.Get<uint32_t>("a surface's path");
        if (pathSize > kMaxPath) r.Fail("surface " + std::to_string(i) + ": path too long");
        m.surface.resize(pathSize);
        r.Take(m.surface.data(), pathSize, "a surface's path");
        m.fingerprint = r.Get<uint64_t>("a fingerprint");
        const auto checksum = r.Get<uint64_t>("a checksum");
        const auto dataSize = r.Get<uint32_t>("a mesh's size");
        if (dataSize > kMaxData) r.Fail("surface '" + ShownText(m.surface, 100) + "': mesh too large");
        m.data.resize(dataSize);
        r.Take(m.data.data(), dataSize, "a mesh");
        if (Checksum(m.data) != checksum) r.Fail("surface '" + ShownText(m.surface, 100) + "': the mesh does not match its checksum");
        // A right checksum says the tile is what was written, not that it is safe to hand to Detour.
        if (auto problem = NavTileProblem(m.data)) r.Fail("surface '" + ShownText(m.surface, 100) + "': a damaged tile: " + *problem);
        out.push_back(std::move(m));
    }
    if (!r.AtEnd()) r.Fail("bytes after the last surface");
    return out;
}

// Writes a temporary file beside the target and renames it over the old one only when complete, so
// a failed write leaves the previous file as it was. The field order must match Read.
void NavBakeStore::Write(const std::filesystem::path& file, const std::vector<StoredNavMesh>& meshes) {
    const std::filesystem::path temporary = file.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write '" + temporary.string() + "'");
        out.write(kMagic, sizeof kMagic);
        Put(out, kFormat);
        Put(out, static_cast<uint32_t>(meshes.size()));
        for (const StoredNavMesh& m : meshes) {
            Put(out, static_cast<uint32_t>(m.surface.size()));
            out.write(m.surface.data(), static_cast<std::streamsize>(m.surface.size()));
            Put(out, m.fingerprint);
            Put(out, Checksum(m.data));
            Put(out, static_cast<uint32_t>(m.data.size()));
            out.write(reinterpret_cast<const char*>(m.data.data()), static_cast<std::streamsize>(m.data.size()));
        }
        // A stream keeps its failed state, so this one test covers all the writes above, and the
        // flush brings out errors still waiting in the buffer. The block then closes the file
        // before the rename.
        if (!out.flush()) throw std::runtime_error("cannot write '" + temporary.string() + "'");
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) throw std::runtime_error("cannot replace '" + file.string() + "': " + ec.message());
}

// One surface that fails to bake ends the whole call with an error naming it, so no partial list
// is returned.
std::vector<StoredNavMesh> NavBakeStore::BakeForStore(const std::vector<SceneObject*>& roots) {
    std::vector<StoredNavMesh> out;
    for (NavSurface* s : SurfacesOf(roots)) {
        const NavBakeInput input = NavigationBaker::InputOf(*s, roots);
        std::shared_ptr<const NavMesh> mesh;
        try {
            mesh = NavigationBaker::Bake(input);
        } catch (const std::exception& e) {
            throw std::runtime_error("navigation surface '" + s->Owner().Path() + "': " + e.what());
        }
        out.push_back({s->Owner().Path(), Fingerprint(input), NavigationBaker::TileData(*mesh)});
    }
    return out;
}

// Gives one state per surface, in surface order. Only fingerprints are compared, without baking or
// decoding a mesh, and stored entries that no surface claims are not reported.
std::vector<NavBakeState> NavBakeStore::Compare(const std::vector<SceneObject*>& roots,
                                                const std::vector<StoredNavMesh>& stored) {
    std::vector<NavBakeState> out;
    std::vector<bool> used(stored.size(), false);
    for (NavSurface* s : SurfacesOf(roots)) {
        const std::string path = s->Owner().Path();
        const StoredNavMesh* m = Find(stored, used, path);
        NavBakeState::Kind kind = NavBakeState::Missing;
        if (m) kind = m->fingerprint == Fingerprint(NavigationBaker::InputOf(*s, roots)) ? NavBakeState::Fresh : NavBakeState::Stale;
        out.push_back({path, kind});
    }
    return out;
}

void NavBakeStore::LoadOrBake(const std::vector<SceneObject*>& roots, const std::filesystem::path& sceneFile,
                              const std::filesystem::path& navFile) {
    const std::vector<NavSurface*> surfaces = SurfacesOf(roots);
    if (surfaces.empty()) return;
    std::vector<StoredNavMesh> stored;
    try {
        // If this throws, stored stays empty, so every surface below counts as having no mesh and
        // is baked.
        stored = Read(navFile);
    } catch (const std::exception& e) {
        Log::Warning(std::string(e.what()) + "; baking its scene's navigation at load");
    }
    std::vector<bool> used(stored.size(), false);
    for (NavSurface* s : surfaces) {
        const std::string path = s->Owner().Path();
        const NavBakeInput input = NavigationBaker::InputOf(*s, roots);
        const StoredNavMesh* m = Find(stored, used, path);
        std::string why = "has no stored navigation mesh";
        if (m && m->fingerprint != Fingerprint(input)) why = "has a stale navigation mesh (the scene changed since)";
        // A matching fingerprint can still fail to decode; the catch then only records the reason,
        // and control falls through to the warning and the bake.
        if (m && m->fingerprint == Fingerprint(input)) {
            try {
                s->SetMesh(NavigationBaker::FromTileData(m->data));
                continue;
            } catch (const std::exception& e) {
                why = std::string("has an unreadable navigation mesh (") + e.what() + ")";
            }
        }
        Log::Warning(sceneFile.generic_string() + ": surface '" + path + "' " + why +
                     "; baking it at load. Rebake with: korvessa-navbake");
        try {
            // There is nothing left to fall back on here, so a failed bake is passed to the caller
            // with the surface's path added. Surfaces handled earlier keep the meshes they were
            // given.
            s->SetMesh(NavigationBaker::Bake(input));
        } catch (const std::exception& e) {
            throw std::runtime_error("navigation surface '" + path + "': " + e.what());
        }
    }
}

}  // namespace kv
