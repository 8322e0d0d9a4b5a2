// The build list and the physics layer table read from any text.

#include <cstdint>
#include <exception>

#include "engine/assets/asset_database.h"
#include "engine/physics/layers.h"
#include "engine/scenes/build_list.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto folder = kv::fuzz::Scratch();
    kv::fuzz::WriteFile(folder / "build_list.json", kv::fuzz::Bytes(data, size));
    kv::AssetDatabase db(folder);
    // Each loader has its own try block, so text refused as a build list still reaches the layer
    // reader.
    try {
        kv::BuildList list = kv::BuildList::Load(db, "build_list.json");
        for (int i = 0; i < list.Count(); ++i) (void)list.PathOf(i);
    } catch (const std::exception&) {
    }
    try {
        kv::Layers::Load((folder / "build_list.json").string());
    } catch (const std::exception&) {
    }
    // The layer table is static and outlives this call; restoring the defaults keeps one input's
    // layers from carrying over into the next run.
    kv::Layers::LoadDefaults();
    return 0;
}
