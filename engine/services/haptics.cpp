/*
 * Forwards each haptic to one shared backend, kept in a function-local static that is created on
 * first use and starts out null.
 */
#include "engine/services/haptics.h"

namespace kv {

namespace {
std::shared_ptr<HapticsBackend>& Current() {
    static std::shared_ptr<HapticsBackend> backend;
    return backend;
}
}  // namespace

void Haptics::Play(HapticKind kind) {
    if (auto& b = Current()) b->Play(kind);
}

void Haptics::SetBackend(std::shared_ptr<HapticsBackend> backend) { Current() = std::move(backend); }

HapticsBackend* Haptics::Backend() { return Current().get(); }

}  // namespace kv
