// Scene/Load/<level>: a shipped level from its scene file to the end of its first frame (building the
// objects, their navigation from the file beside the scene, activation, the first frame), as the loading
// screen does it. Templates and data stay cached between loads as they do in play; `cold_ms` is the very
// first load of the process, with nothing cached.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "game/game_session.h"
#include "bench/measure.h"

namespace kv::bench {
namespace {

// The save file goes to a folder of its own, removed afterwards.
struct DataFolder {
    DataFolder() : path(std::filesystem::temp_directory_path() / ("korvessa-bench-data-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~DataFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

void LevelLoad(benchmark::State& state, int buildIndex) {
    Log::SetStderrLevel(LogLevel::Error);
    DataFolder data;
    GameCore::GameSessionOptions options;
    options.dataFolder = data.path;
    options.threadedLoading = false;  // the build runs on this thread, inside the measured time
    GameCore::GameSession session(options);
    const auto started = std::chrono::steady_clock::now();
    session.Scenes().LoadSceneNow(buildIndex);
    session.Frame(1.0 / 60.0);
    state.counters["cold_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    CountFramesIfAsked([&] {  // here a "frame" is a whole load
        session.Scenes().LoadSceneNow(buildIndex);
        session.Frame(1.0 / 60.0);
    });
    for (auto _ : state) {
        session.Scenes().LoadSceneNow(buildIndex);  // replaces the previous copy
        session.Frame(1.0 / 60.0);
    }
}

// One benchmark per level of the shipped build list (the start-up scene is no level).
const bool kRegistered = [] {
    std::ifstream in(GameCore::GameSession::DefaultAssetsFolder() / "build_list.json");
    const auto list = nlohmann::json::parse(in, nullptr, false);
    if (!list.is_object() || !list.contains("scenes") || !list["scenes"].is_array()) return false;
    for (size_t i = 0; i < list["scenes"].size(); ++i) {
        if (!list["scenes"][i].is_string()) continue;
        const std::string path = list["scenes"][i];
        if (path.find("Transition") != std::string::npos || path.find("transition") != std::string::npos) continue;
        std::string name = std::filesystem::path(path).filename().string();
        name = name.substr(0, name.find('.'));
        benchmark::RegisterBenchmark(("Scene/Load/" + name).c_str(), LevelLoad, static_cast<int>(i))
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
}  // namespace kv::bench
