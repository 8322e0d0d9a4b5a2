// The data-file reader on any text, as a scene, a template and a data asset, over the project's own
// assets so that references to its templates and data resolve.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>

#include "engine/assets/asset_database.h"
#include "engine/core/runtime.h"
#include "engine/engine_types.h"
#include "fuzz/fuzz_support.h"
#include "game/game_session.h"
#include "game/register_types.h"

namespace {
std::unique_ptr<kv::Runtime> runtime;
std::filesystem::path assets;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kv::RegisterEngineTypes();
    GameCore::RegisterGameTypes();
    runtime = std::make_unique<kv::Runtime>();
    runtime->MakeCurrent();
    assets = kv::fuzz::Scratch() / "assets";
    std::filesystem::copy(GameCore::GameSession::DefaultAssetsFolder(), assets,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto text = kv::fuzz::Bytes(data, size);
    kv::fuzz::WriteFile(assets / "scenes/fuzz.scene.json", text);
    kv::fuzz::WriteFile(assets / "templates/fuzz.template.json", text);
    kv::fuzz::WriteFile(assets / "data/fuzz.asset.json", text);
    kv::AssetDatabase db(assets);  // a fresh cache each time
    try {
        db.BuildScene("scenes/fuzz.scene.json");
    } catch (const std::exception&) {
    }
    try {
        db.LoadTemplate("templates/fuzz.template.json");
    } catch (const std::exception&) {
    }
    try {
        db.LoadAsset("data/fuzz.asset.json");
    } catch (const std::exception&) {
    }
    return 0;
}
