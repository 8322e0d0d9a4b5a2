// The frame: clocks, the passes over components, physics steps and the subsystems' slots.

#include <algorithm>
#include <stdexcept>

#include "engine/core/runtime.h"
#include "engine/core/runtime_internal.h"

namespace kv {

using runtime_detail::gCurrent;
using runtime_detail::PassOrder;

void Runtime::Frame(double realDt) {
    KV_ASSERT(!inFrame_, "Frame called from inside a frame");
    if (realDt < 0) realDt = 0;
    Runtime* previous = gCurrent;
    gCurrent = this;
    inFrame_ = true;
    TimeState& t = time_;
    ++t.frameCount;

    // 0. Clocks.
    t.unscaledDeltaTime = realDt;
    t.unscaledTime += realDt;
    double scaled = std::min(realDt, t.maximumDeltaTime) * std::max(0.0f, t.timeScale);
    t.deltaTime = scaled;
    t.time += scaled;
    t.physicsAccumulator += scaled;

    // 1. Input (input, then the interface's clicks; see each service's FramePriority).
    ++placementChanges_;
    ForEachSubsystem([](Subsystem& s) { s.BeginFrame(); });

    // 2. Start pass.
    StartPass();

    // 3. Physics steps.
    int steps = 0;
    while (t.physicsAccumulator + 1e-9 >= t.fixedDeltaTime && t.fixedDeltaTime > 0) {
        if (steps == t.maxPhysicsStepsPerFrame) {
            t.physicsAccumulator = 0;  // too far behind: drop the rest rather than spiral
            break;
        }
        t.physicsAccumulator -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        PhysicsStep();
        ++steps;
    }
    if (t.physicsAccumulator < 0) t.physicsAccumulator = 0;

    // 4. Start pass again for what the physics steps enabled, then updates.
    StartPass();
    RunPass<kHookUpdate>(updates_);

    // 5. Routines: elapsed waits and next-frame waits.
    routines_.ResumeTimed(t);

    // 6. After the updates: tweens, then navigation agents.
    ++placementChanges_;
    ForEachSubsystem([&t](Subsystem& s) { s.AfterUpdate(t.deltaTime, t.unscaledDeltaTime); });
    ++placementChanges_;  // tweens and agents moved things

    // 7. Late updates.
    RunPass<kHookLateUpdate>(lateUpdates_);

    // 8. Rendering, then end-of-frame routines.
    ++placementChanges_;
    ForEachSubsystem([](Subsystem& s) { s.Render(); });
    routines_.ResumeEndOfFrame(t);

    // 9. Deferred destroys, then a pending scene activation.
    FlushDestroys();
    ForEachSubsystem([](Subsystem& s) { s.EndOfFrame(); });

    inFrame_ = false;
    if (depth_ == 0) CollectGarbage();
    gCurrent = previous ? previous : this;
}

void Runtime::PhysicsStep() {
    TimeState& t = time_;
    double frameDelta = t.deltaTime;
    t.deltaTime = t.fixedDeltaTime;
    t.inPhysicsStep = true;
    RunPass<kHookPhysicsStep>(physicsSteps_);
    ForEachSubsystem([](Subsystem& s) { s.AfterPhysicsStep(); });
    ++placementChanges_;  // trigger listeners ran inside the step's physics
    routines_.ResumePhysics(t);
    t.inPhysicsStep = false;
    t.deltaTime = frameDelta;
}

template <uint32_t Hook>
void Runtime::RunPass(std::vector<PassEntry>& list) {
    // New components join the lists (and the flags) only in the start pass, and leave them only when
    // garbage is collected after the frame, so neither moves under us.
    const size_t n = list.size();
    const PassEntry* entries = list.data();
    const uint8_t* live = passLive_.data();
    // At scale the components and their placements are out of cache and each call waits on both: before
    // a call, ask for the component a few entries ahead and, nearer, for its object's placement (that
    // component came in by now). Reading a live entry's owner is safe: nothing is freed before the frame's
    // end.
    constexpr size_t kComponentAhead = 8;
    constexpr size_t kPlacementAhead = 4;
    for (size_t i = 0; i < n; ++i) {
        if (!(live[entries[i].slot] & Hook)) continue;
        if (i + kComponentAhead < n && (live[entries[i + kComponentAhead].slot] & Hook)) {
            const char* at = reinterpret_cast<const char*>(entries[i + kComponentAhead].component);
            __builtin_prefetch(at);
            __builtin_prefetch(at + sizeof(Component) - 1);
        }
        if (i + kPlacementAhead < n && (live[entries[i + kPlacementAhead].slot] & Hook)) {
            const char* at = reinterpret_cast<const char*>(&entries[i + kPlacementAhead].component->owner_->placement_);
            __builtin_prefetch(at);
            __builtin_prefetch(at + 64);
        }
        Component* c = entries[i].component;
        if constexpr (Hook == kHookUpdate) Call(*c, "OnUpdate", [c] { c->OnUpdate(); });
        else if constexpr (Hook == kHookPhysicsStep) Call(*c, "OnPhysicsStep", [c] { c->OnPhysicsStep(); });
        else Call(*c, "OnLateUpdate", [c] { c->OnLateUpdate(); });
    }
}

void Runtime::StartPass() {
    if (startQueue_.empty()) return;
    Operation op(*this);
    startScratch_.clear();
    startScratch_.swap(startQueue_);
    std::sort(startScratch_.begin(), startScratch_.end(), PassOrder);
    for (Component* c : startScratch_) c->startQueued_ = false;
    for (Component* c : startScratch_) {
        if (c->destroyed_ || c->started_) continue;
        if (!c->enabledState_) continue;  // queued again when it is next enabled
        c->started_ = true;
        AddToPasses(*c);
        if (c->Type().hooks & kHookStart) Call(*c, "OnStart", [c] { c->OnStart(); });
    }
    startScratch_.clear();
}

void Runtime::AddToPasses(Component& c) {
    if (c.inPasses_) return;
    c.inPasses_ = true;
    if (freePassSlots_.empty()) {
        c.passSlot_ = static_cast<uint32_t>(passLive_.size());
        passLive_.push_back(0);
    } else {
        c.passSlot_ = freePassSlots_.back();
        freePassSlots_.pop_back();
    }
    NotePassLive(c);
    auto insert = [&c](std::vector<PassEntry>& list) {
        auto it = std::upper_bound(list.begin(), list.end(), &c,
                                   [](const Component* a, const PassEntry& b) { return PassOrder(a, b.component); });
        list.insert(it, PassEntry{&c, c.passSlot_});
    };
    uint32_t hooks = c.Type().hooks;
    if (hooks & kHookUpdate) insert(updates_);
    if (hooks & kHookPhysicsStep) insert(physicsSteps_);
    if (hooks & kHookLateUpdate) insert(lateUpdates_);
}

void Runtime::NotePassLive(const Component& c) {
    constexpr uint8_t kPasses = kHookUpdate | kHookPhysicsStep | kHookLateUpdate;
    if (c.inPasses_) passLive_[c.passSlot_] = c.enabledState_ && !c.destroyed_ ? kPasses & ~c.passIdle_ : 0;
}

}  // namespace kv
