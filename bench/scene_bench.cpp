// Time to build and activate a scene file of 1,000 objects (a third of them template instances).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/assets/asset_database.h"
#include "engine/core/runtime.h"
#include "engine/core/type_registry.h"
#include "engine/scenes/scene_manager.h"

namespace kv::bench {
namespace {

class Marker : public Component {
    KV_COMPONENT(Marker)
public:
    // These names are the keys under "fields" in the files WriteScene makes, so the two have to
    // change together.
    static void Describe(Schema<Marker>& s) {
        s.Field("speed", &Marker::speed);
        s.Field("target", &Marker::target);
        s.Field("route", &Marker::route);
    }
    float speed = 1;
    Ref<SceneObject> target;
    std::vector<Vec3> route;
};

std::filesystem::path WriteScene(int objects) {
    auto dir = std::filesystem::temp_directory_path() / ("korvessa-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "templates");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // template before anything reads it.
    std::ofstream(dir / "templates/Buoy.template.json")
        << R"({"root": {"name": "Buoy", "components": [{"type": "Marker", "fields": {"speed": 2, "target": {"ref": "top"}}}],
               "children": [{"name": "Top", "id": "top", "position": [0, 1, 0]}]}})";
    std::ofstream scene(dir / "scenes/Big.scene.json");
    scene << "{\"objects\": [";
    for (int i = 0; i < objects; ++i) {
        if (i) scene << ",";
        if (i % 3 == 0) {
            scene << R"({"template": "templates/Buoy.template.json", "position": [)" << i << ", 0, " << (i * 7 % 100) << "]}";
        } else {
            // Every third entry is a buoy with no id of its own here, so rocks must refer only to
            // rocks: when i % 3 is 1 a rock names itself, when it is 2 the one before. Rocks 4 and
            // 5 both target r4, never r3 or r6.
            scene << R"({"name": "Rock )" << i << R"(", "id": "r)" << i << R"(", "position": [)" << i
                  << R"(, 0, 3], "components": [{"type": "Marker", "fields": {"speed": 1.5, "route": [[0,0,0],[1,0,1]],
                  "target": {"ref": "r)" << (i - 1 < 1 ? 1 : (i % 3 == 1 ? i : i - 1)) << R"("}}}]})";
        }
    }
    scene << "]}";
    return dir;
}

void SceneLoad(benchmark::State& state) {
    Log::SetStderrLevel(LogLevel::Warning);
    TypeRegistry::Register<Marker>();
    auto dir = WriteScene(static_cast<int>(state.range(0)));
    {
        // The inner block destroys the runtime first and the database next, both before the folder
        // is removed below. The database is made first because Configure hands it to the scene
        // manager.
        AssetDatabase db(dir);
        db.MakeCurrent();
        Runtime runtime;
        runtime.MakeCurrent();
        auto& scenes = runtime.GetService<SceneManager>();
        scenes.Configure(db, BuildList({"scenes/Big.scene.json"}));
        for (auto _ : state) scenes.LoadSceneNow(0);  // each load replaces the previous copy
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(SceneLoad)->Name("Scene/Load/Big")->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv::bench
