/*
 * Keeps idle components by reference with a wake function each, and calls it for those still
 * living when a frame is drawn.
 */
#include "game/libraries/utilities/seen_only.h"

#include <algorithm>

#include "engine/render/render_system.h"

namespace GameCore {

void SeenOnly::Sleep(kv::Component& component, void (*wake)(kv::Component&)) {
    if (sleepers_.size() >= sweepAt_) {
        sleepers_.erase(std::remove_if(sleepers_.begin(), sleepers_.end(), [](const Sleeper& s) { return !s.component; }),
                        sleepers_.end());
        // With 50 left the next sweep comes at 100 entries.
        sweepAt_ = std::max<size_t>(64, 2 * sleepers_.size());
    }
    sleepers_.push_back({kv::Ref<kv::Component>(component), wake});
}

size_t SeenOnly::Sleeping() const {
    return static_cast<size_t>(std::count_if(sleepers_.begin(), sleepers_.end(), [](const Sleeper& s) { return bool(s.component); }));
}

void SeenOnly::BeginFrame() {
    if (sleepers_.empty() || !kv::RenderSystem::CurrentDraws()) return;
    // The swap lets a wake call Sleep again: its entry joins sleepers_, not the vector being
    // walked.
    waking_.swap(sleepers_);
    for (Sleeper& s : waking_) {
        if (kv::Component* c = s.component.Get()) s.wake(*c);
    }
    waking_.clear();
}

}  // namespace GameCore
