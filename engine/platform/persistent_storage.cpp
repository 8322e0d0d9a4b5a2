#include "engine/platform/persistent_storage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace kv {

void StorePersistentFiles() {
#ifdef __EMSCRIPTEN__
    // The page's script (engine/platform/web/pre.js) owns the storage and queues overlapping writes.
    EM_ASM({
        if (Module["korvessaStore"]) Module["korvessaStore"]();
    });
#endif
}

}  // namespace kv
