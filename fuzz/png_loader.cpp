// The sprite image reader on any bytes.

#include <cstdint>
#include <exception>

#include "engine/render/sprite_library.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        kv::SpriteLibrary::Decode(kv::fuzz::Bytes(data, size), "fuzz.png");
    } catch (const std::exception&) {
    }
    return 0;
}
