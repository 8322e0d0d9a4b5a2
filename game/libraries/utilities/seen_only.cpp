#include "game/libraries/utilities/seen_only.h"

#include "engine/render/render_system.h"

namespace GameCore {

void SeenOnly::Sleep(kv::Component& component, void (*wake)(kv::Component&)) {
    sleepers_.push_back({kv::Ref<kv::Component>(component), wake});
}

void SeenOnly::BeginFrame() {
    if (sleepers_.empty() || !kv::RenderSystem::CurrentDraws()) return;
    waking_.swap(sleepers_);
    for (Sleeper& s : waking_) {
        if (kv::Component* c = s.component.Get()) s.wake(*c);
    }
    waking_.clear();
}

}  // namespace GameCore
