/*
 * Passes a haptic to the one process-wide backend, if one is set and the switch is on.
 */
#include "engine/services/haptics.h"

namespace kv {

namespace {
std::shared_ptr<HapticsBackend>& Current() {
    // Built on first use, so calls during static initialisation work too.
    static std::shared_ptr<HapticsBackend> backend;
    return backend;
}
bool& On() {
    static bool on = true;
    return on;
}
}  // namespace

void Haptics::Play(HapticKind kind) {
    if (!On()) return;
    if (auto& b = Current()) b->Play(kind);
}

void Haptics::SetEnabled(bool on) { On() = on; }
bool Haptics::Enabled() { return On(); }

void Haptics::SetBackend(std::shared_ptr<HapticsBackend> backend) { Current() = std::move(backend); }

HapticsBackend* Haptics::Backend() { return Current().get(); }

}  // namespace kv
