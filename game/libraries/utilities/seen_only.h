#pragma once
// SeenOnly: components whose pass only serves what is seen (a view cone's redraw, a bar turned to the
// camera) sit out their passes while nothing draws the frames, and are woken at the beginning of the
// first frame that is drawn, so they run every pass they would have done something in.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/placement.h"
#include "engine/core/runtime.h"

namespace GameCore {

class SeenOnly : public kv::Subsystem {
public:
    explicit SeenOnly(kv::Runtime&) {}

    /// `component` has set itself idle; `wake` (which sets it busy again) runs once when frames are drawn,
    /// if it still lives.
    void Sleep(kv::Component& component, void (*wake)(kv::Component&));
    /// How many still living wait to be woken.
    size_t Sleeping() const;

    void BeginFrame() override;

private:
    struct Sleeper {
        kv::Ref<kv::Component> component;
        void (*wake)(kv::Component&) = nullptr;
    };
    std::vector<Sleeper> sleepers_;
    std::vector<Sleeper> waking_;
    // Headless nothing wakes them while levels come and go: those gone are let go each time the list has
    // doubled since the last time, so it holds at most about twice the living (or 64).
    size_t sweepAt_ = 64;
};

/// Set when the watched placement's world values went stale since they were last read (it hears of a
/// change only after a read, so whoever clears it reads the values it depends on), and when first made.
class MovedFlag final : public kv::PlacementWatcher {
public:
    bool moved = true;
    void PlacementChanged() override { moved = true; }

    void Watch(const kv::Placement& p) {
        if (watched_) return;
        p.AddWatcher(*this);
        watched_ = &p;
        moved = true;
    }
    void Unwatch() {
        if (watched_) watched_->RemoveWatcher(*this);
        watched_ = nullptr;
    }

private:
    const kv::Placement* watched_ = nullptr;
};

}  // namespace GameCore
