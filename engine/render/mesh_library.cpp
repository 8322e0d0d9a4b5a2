/*
 * Finds or makes shared meshes by name. Get looks in the cache, and on a miss calls Make, which
 * tries a registered builder, then the engine's own meshes, then an .obj file. The result, null
 * included, goes into the cache under the same name. One mutex guards both maps and is released
 * while a mesh is being made.
 */
#include "engine/render/mesh_library.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/render/obj_loader.h"
#include "engine/render/procedural_meshes.h"

namespace kv {

namespace {
struct Cache {
    // Not recursive: Names and RegisteredBuilder take it themselves, so neither may be called with
    // it held.
    std::mutex mutex;
    // A null entry remembers a name that failed, so the error is logged once.
    std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> meshes;
    std::map<std::string, MeshLibrary::Builder, std::less<>> registered;
};
Cache& TheCache() {
    static Cache c;
    return c;
}

// Hands back a copy of the builder, so it runs after the lock is released and may itself call the
// library.
MeshLibrary::Builder RegisteredBuilder(std::string_view name) {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    auto it = c.registered.find(name);
    return it == c.registered.end() ? MeshLibrary::Builder{} : it->second;
}

std::shared_ptr<const Mesh> Make(std::string_view name) {
    if (MeshLibrary::Builder build = RegisteredBuilder(name)) return build();
    if (auto built = ProceduralMeshes::Build(name)) return built;
    // Needs at least one character before the extension: "a.obj" passes, ".obj" alone does not.
    const bool isFile = name.size() > 4 && name.substr(name.size() - 4) == ".obj";
    if (!isFile) {
        std::string known;
        for (const auto& n : MeshLibrary::Names()) known += (known.empty() ? "" : ", ") + n;
        Log::Error("mesh '" + std::string(name) + "' is neither a mesh made in code (" + known +
                   ") nor an .obj file under the assets folder");
        return nullptr;
    }
    AssetDatabase* assets = AssetDatabase::CurrentOrNull();
    if (!assets) {
        Log::Error("mesh '" + std::string(name) + "': no assets folder to read it from");
        return nullptr;
    }
    try {
        return ObjLoader::Parse(assets->ReadText(name, FileKind::Mesh), std::string(name));
    } catch (const std::exception& e) {
        Log::Error(std::string("mesh: ") + e.what());
        return nullptr;
    }
}
}  // namespace

void MeshLibrary::Register(std::string name, Builder build) {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    // Must come before the next line, which moves the name away.
    c.meshes.erase(name);  // a name that failed, or was built by an earlier builder, is made anew
    c.registered[std::move(name)] = std::move(build);
}

std::vector<std::string> MeshLibrary::Names() {
    std::vector<std::string> out = ProceduralMeshes::Names();
    {
        Cache& c = TheCache();
        std::lock_guard lock(c.mutex);
        for (const auto& [name, build] : c.registered) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    // Removes only neighbouring duplicates, hence the sort first; a name both registered and built
    // in would otherwise appear twice.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::shared_ptr<const Mesh> MeshLibrary::Get(std::string_view name) {
    if (name.empty()) return nullptr;
    Cache& c = TheCache();
    {
        std::lock_guard lock(c.mutex);
        auto it = c.meshes.find(name);
        if (it != c.meshes.end()) return it->second;
    }
    std::shared_ptr<const Mesh> made = Make(name);
    std::lock_guard lock(c.mutex);
    // Another thread may have stored the name meanwhile; emplace then keeps that mesh and drops
    // this one, so both callers share one.
    return c.meshes.emplace(std::string(name), std::move(made)).first->second;
}

void MeshLibrary::ClearForTests() {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    c.meshes.clear();
}

}  // namespace kv
