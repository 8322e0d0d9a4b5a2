#include "engine/platform/persistent_storage.h"

#include "engine/services/persistent_data.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace kv {

#ifdef __EMSCRIPTEN__
namespace {
void StoreInBrowser() {
    // The page's script (engine/platform/web/pre.js) owns the storage and queues overlapping stores.
    EM_ASM({
        if (Module["korvessaStore"]) Module["korvessaStore"]();
    });
}
}  // namespace

void ConnectPersistentStorage() { PersistentData::SetStoreHook(&StoreInBrowser); }
#else
void ConnectPersistentStorage() {}
#endif

}  // namespace kv
