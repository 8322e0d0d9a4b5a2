// korvessa-navbake: bakes the navigation of every scene of the build list (or of the scene files named)
// and stores it beside each scene as scenes/<Name>.nav, which level loads then read instead of baking.
// With --check it writes nothing and lists the scenes whose stored navigation is stale or missing.
// Exit 1 when a bake fails or (with --check) anything is out of date, 2 for a bad command line.

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "app/command_line/command_line.h"
#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/engine_types.h"
#include "engine/navigation/nav_bake_store.h"
#include "engine/physics/layers.h"
#include "engine/scenes/build_list.h"
#include "game/game_session.h"
#include "game/register_types.h"

namespace {
// Bakes or checks one scene; false when it failed or (checking) is out of date.
bool Process(kv::AssetDatabase& db, const std::string& scene, bool check) {
    const std::filesystem::path navFile = db.Root() / kv::NavBakeStore::FileFor(scene);
    try {
        auto built = db.BuildScene(scene);
        std::vector<kv::SceneObject*> roots;
        for (auto& r : built) roots.push_back(r.get());
        if (check) {
            bool fresh = true;
            for (const kv::NavBakeState& s : kv::NavBakeStore::Compare(roots, kv::NavBakeStore::Read(navFile))) {
                if (s.kind == kv::NavBakeState::Fresh) continue;
                fresh = false;
                std::printf("%s: surface '%s': %s\n", scene.c_str(), s.surface.c_str(),
                            s.kind == kv::NavBakeState::Stale ? "stale" : "missing");
            }
            return fresh;
        }
        const auto meshes = kv::NavBakeStore::BakeForStore(roots);
        if (meshes.empty()) {
            std::error_code ec;
            if (std::filesystem::remove(navFile, ec)) std::printf("%s: no navigation surface; removed %s\n", scene.c_str(), navFile.string().c_str());
            return true;
        }
        kv::NavBakeStore::Write(navFile, meshes);
        size_t bytes = 0;
        for (const auto& m : meshes) bytes += m.data.size();
        std::printf("%s: %zu surface%s, %zu bytes -> %s\n", scene.c_str(), meshes.size(), meshes.size() == 1 ? "" : "s",
                    bytes, navFile.string().c_str());
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvessa-navbake: %s: %s\n", scene.c_str(), e.what());
        return false;
    }
}
}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path assets = GameCore::GameSession::DefaultAssetsFolder();
    std::string buildList = "build_list.json";
    bool check = false;
    std::vector<std::string> scenes;
    CommandLine::Parser p("korvessa-navbake",
                          "Bakes the navigation of every scene of the build list (or of the scenes named, relative to "
                          "the assets folder) and stores it beside each scene as scenes/<Name>.nav.");
    p.Path("--assets", assets, "DIR", "the assets folder");
    p.Text("--build-list", buildList, "FILE", "the build list, relative to the assets folder");
    p.Flag("--check", check, "write nothing; list the scenes whose stored navigation is stale or missing (exit 1)");
    p.App().add_option("scenes", scenes, "scene files to bake instead of the build list's")->type_name("SCENE");
    if (auto code = p.Parse(argc, argv, std::cout, std::cerr)) return *code;
    kv::Log::SetStderrLevel(kv::LogLevel::Error);
    kv::RegisterEngineTypes();
    GameCore::RegisterGameTypes();
    try {
        // The layer table first: a surface takes its default obstacle layers from it when it is built.
        GameCore::RegisterGameLayers(assets);
        kv::AssetDatabase db(assets);
        db.MakeCurrent();
        if (scenes.empty()) {
            const kv::BuildList list = kv::BuildList::Load(db, buildList);
            std::set<std::string> seen;
            for (int i = 0; i < list.Count(); ++i) {
                if (seen.insert(list.PathOf(i)).second) scenes.push_back(list.PathOf(i));
            }
        }
        bool ok = true;
        for (const std::string& scene : scenes) ok = Process(db, scene, check) && ok;
        if (check && ok) std::fprintf(stderr, "korvessa-navbake: every stored navigation mesh is up to date\n");
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvessa-navbake: %s\n", e.what());
        return 1;
    }
}
