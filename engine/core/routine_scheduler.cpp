/*
 * Runs coroutines on behalf of components, each in a reusable slot. Start claims a slot and
 * resumes the routine at once; when it suspends, Resume hands it to Enqueue, which files an entry
 * in the timed, physics or end-of-frame queue. Draining a queue passes its live entries back to
 * Resume, until the routine ends or is stopped and Finish frees the slot. Handles and entries
 * carry the slot's generation, so those left from an earlier routine are ignored. An owner must
 * outlive its routines, because Finish writes to its count.
 */
#include "engine/core/routine_scheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace kv {

RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineHandle RoutineScheduler::Start(Component& owner, Routine&& routine, const TimeState& time) {
    // From here the scheduler owns the coroutine frame, and Finish is what destroys it.
    Routine::Handle h = routine.Release();
    if (!h) return {};
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& s = slots_[index];
    s.handle = h;
    s.owner = &owner;
    s.used = true;
    s.running = false;
    s.stopRequested = false;
    ++owner.routineCount_;
    // Built before the first Resume: the routine may end inside it, and the slot may even be taken
    // again, which the generation in this handle then reveals.
    RoutineHandle handle{index, s.generation};
    Resume(index, time);
    return IsRunning(handle) ? handle : RoutineHandle{};
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    if (!handle || handle.slot >= slots_.size()) return false;
    const Slot& s = slots_[handle.slot];
    return s.used && s.generation == handle.generation && !s.stopRequested;
}

// Needs no bounds check, unlike IsRunning: entries are made only by Enqueue from a valid index,
// and slots_ never shrinks.
bool RoutineScheduler::Live(Entry e) const {
    const Slot& s = slots_[e.slot];
    return s.used && s.generation == e.generation && !s.stopRequested;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!IsRunning(handle)) return;
    Slot& s = slots_[handle.slot];
    if (s.running) {
        s.stopRequested = true;  // it is on the stack: end it when it suspends
        return;
    }
    // A suspended routine can be destroyed on the spot. Its queued entry stays behind and fails
    // Live once the generation has moved on.
    Finish(handle.slot);
}

void RoutineScheduler::StopAllOf(Component& owner) {
    if (owner.routineCount_ == 0) return;
    // Ends early once the owner's count reaches 0. A running routine keeps its count until it
    // suspends, so with one on the stack the loop goes through all slots.
    for (uint32_t i = 0; i < slots_.size() && owner.routineCount_ > 0; ++i) {
        Slot& s = slots_[i];
        if (!s.used || s.owner != &owner || s.stopRequested) continue;
        if (s.running) {
            s.stopRequested = true;
        } else {
            Finish(i);
        }
    }
}

void RoutineScheduler::Finish(uint32_t index) {
    Slot& s = slots_[index];
    if (s.handle) s.handle.destroy();
    s.handle = {};
    if (s.owner && s.owner->routineCount_ > 0) --s.owner->routineCount_;
    s.owner = nullptr;
    s.used = false;
    s.running = false;
    s.stopRequested = false;
    // Makes old handles and entries stale: after slot 3 ends at generation 1, {3, 1} no longer
    // matches generation 2. Zero is skipped when the counter wraps.
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(index);
}

void RoutineScheduler::Resume(uint32_t index, const TimeState& time) {
    Routine::Handle h = slots_[index].handle;
    slots_[index].running = true;
    // Cleared so that a wait left from the last suspension is not read again; if the routine sets
    // none, Enqueue sees None and waits one frame.
    h.promise().wait = WaitKind::None;
    h.resume();
    // The slot vector may have grown while the routine ran: index again.
    Slot& s = slots_[index];
    s.running = false;
    if (h.done()) {
        if (auto error = h.promise().error) {
            std::string who = s.owner ? s.owner->DebugName() : std::string("?");
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Log::Error("routine of " + who + " failed: " + e.what());
            } catch (...) {
                Log::Error("routine of " + who + " failed with an unknown exception");
            }
        }
        Finish(index);
        return;
    }
    if (s.stopRequested) {
        Finish(index);
        return;
    }
    Enqueue(index, time);
}

void RoutineScheduler::Enqueue(uint32_t index, const TimeState& time) {
    Slot& s = slots_[index];
    const auto& p = s.handle.promise();
    Entry e{index, s.generation, p.wait, time.frameCount, 0};
    switch (p.wait) {
        case WaitKind::GameSeconds:
            // At game time 10.0 a wait of 0.5 gives wakeAt 10.5. Scaled time is used here and
            // unscaled time below, matching the clocks ResumeQueue compares with.
            e.wakeAt = time.time + p.waitSeconds;
            timed_.push_back(e);
            break;
        case WaitKind::RealSeconds:
            e.wakeAt = time.unscaledTime + p.waitSeconds;
            timed_.push_back(e);
            break;
        case WaitKind::NextFrame:
        case WaitKind::None:  // a co_await of something that is not a wait: treat as one frame
            e.kind = WaitKind::NextFrame;
            timed_.push_back(e);
            break;
        case WaitKind::PhysicsStep:
            physics_.push_back(e);
            break;
        case WaitKind::EndOfFrame:
            endOfFrame_.push_back(e);
            break;
    }
}

void RoutineScheduler::ResumeQueue(std::vector<Entry>& queue, const TimeState& time, bool timed) {
    if (queue.empty()) return;
    // A stopped routine's wait stays queued until it is due (judging it needs no look at its slot); should
    // stopped ones pile up (many stopped while game time stands still), they are swept out first.
    if (timed && queue.size() > 2 * RunningCount() + 64) std::erase_if(queue, [this](Entry e) { return !Live(e); });
    // The entries move to scratch_ so that a routine waiting again joins the queue for a later
    // call, not the list being walked. All queues share scratch_, so one drain must finish before
    // another begins.
    scratch_.clear();
    scratch_.swap(queue);
    for (size_t i = 0; i < scratch_.size(); ++i) {
        Entry e = scratch_[i];
        if (timed) {
            // A timed wait begun in frame 100 is due in frame 101 at the earliest, even for zero
            // seconds, so a routine cannot be resumed twice in one frame by this queue.
            bool due = e.waitFrame < time.frameCount;
            if (due && e.kind == WaitKind::GameSeconds) due = time.time + kDueMargin >= e.wakeAt;
            if (due && e.kind == WaitKind::RealSeconds) due = time.unscaledTime + kDueMargin >= e.wakeAt;
            if (!due) {
                queue.push_back(e);
                continue;
            }
        }
        if (!Live(e)) continue;
        Resume(e.slot, time);
    }
    scratch_.clear();
}

void RoutineScheduler::ResumeTimed(const TimeState& time) { ResumeQueue(timed_, time, true); }
void RoutineScheduler::ResumePhysics(const TimeState& time) { ResumeQueue(physics_, time, false); }
void RoutineScheduler::ResumeEndOfFrame(const TimeState& time) { ResumeQueue(endOfFrame_, time, false); }

void RoutineScheduler::Clear() {
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        // A routine on the stack is passed over, since only a suspended coroutine may be
        // destroyed.
        if (slots_[i].used && !slots_[i].running) Finish(i);
    }
    timed_.clear();
    physics_.clear();
    endOfFrame_.clear();
}

}  // namespace kv
