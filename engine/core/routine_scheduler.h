#pragma once
// Keeps the started routines and resumes each in its frame slot. Owned by the runtime.

#include <cstdint>
#include <vector>

#include "engine/core/time.h"
#include "engine/routines/routine.h"

namespace kv {

class Component;

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    /// Runs the routine at once up to its first wait; an empty handle when it ended before waiting.
    RoutineHandle Start(Component& owner, Routine&& routine, const TimeState& time);
    /// Ends a routine (at once, or as soon as it suspends when it is the one running).
    void Stop(RoutineHandle handle);
    void StopAllOf(Component& owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t RunningCount() const { return slots_.size() - free_.size(); }

    /// Game-time and real-time waits that have elapsed, and next-frame waits begun in an earlier frame.
    void ResumeTimed(const TimeState& time);
    void ResumePhysics(const TimeState& time);
    void ResumeEndOfFrame(const TimeState& time);
    /// Destroys every routine without resuming it.
    void Clear();

    /// A wait of game time, judged exactly as ResumeTimed judges a routine's: for a component that keeps
    /// a queue of many equal waits of its own instead of one routine each.
    struct GameWait {
        double wakeAt = 0;
        uint64_t waitFrame = 0;
    };
    static GameWait BeginGameWait(const TimeState& time, double seconds) { return {time.time + seconds, time.frameCount}; }
    static bool Elapsed(const GameWait& wait, const TimeState& time) {
        return wait.waitFrame < time.frameCount && time.time + kDueMargin >= wait.wakeAt;
    }
    /// Clocks are doubles summed from frame steps; a wait due within this margin counts as elapsed.
    static constexpr double kDueMargin = 1e-9;

private:
    struct Slot {
        Routine::Handle handle;
        Component* owner = nullptr;
        uint32_t generation = 1;
        bool used = false;
        bool running = false;
        bool stopRequested = false;
    };
    // A queued wait carries what judges it, so that a frame's look at thousands of waiting routines reads
    // the queue alone and visits the slots of the due ones only.
    struct Entry {
        uint32_t slot;
        uint32_t generation;
        WaitKind kind = WaitKind::None;
        uint64_t waitFrame = 0;
        double wakeAt = 0;
    };

    bool Live(Entry e) const;
    void Resume(uint32_t slot, const TimeState& time);
    void Finish(uint32_t slot);
    void Enqueue(uint32_t slot, const TimeState& time);
    void ResumeQueue(std::vector<Entry>& queue, const TimeState& time, bool timed);

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    std::vector<Entry> timed_;
    std::vector<Entry> physics_;
    std::vector<Entry> endOfFrame_;
    std::vector<Entry> scratch_;
};

}  // namespace kv
