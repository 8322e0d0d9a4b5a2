// The OBJ mesh reader on any text.

#include <cstdint>
#include <exception>

#include "engine/render/obj_loader.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        kv::ObjLoader::Parse(kv::fuzz::Bytes(data, size), "fuzz.obj");
    } catch (const std::exception&) {
    }
    return 0;
}
