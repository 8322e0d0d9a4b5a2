#pragma once
// TweenService: this runtime's value animations. Tween records live in a pool and are reused, and a
// running game advances them without touching the heap. Game code reaches the service through the
// static `Tweens` at the end of this file; behaviour in docs/tweens.md.
//
// Sections: the service (making tweens, ending tweens, the frame) - Tweens. The pool record is in
// tween_record.h; the pool, the kinds, the sequence timeline and the frame each have their own .cpp.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/math/quat.h"
#include "engine/math/rgba.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "engine/tween/ease.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_record.h"

namespace kv {

class Placement;

class TweenService : public Subsystem {
public:
    /// Made by Runtime::GetService; one per runtime.
    explicit TweenService(Runtime& runtime);
    ~TweenService() override;
    TweenService(const TweenService&) = delete;
    TweenService& operator=(const TweenService&) = delete;

    // --- making tweens -------------------------------------------------------------------------------
    // Every tween starts at its first advance with time passing (after its delay) and reads its start
    // value then. Placement tweens are linked to the placement's object: they never touch it once it is
    // destroyed. `link` of the getter and setter forms: the tween ends when that object is destroyed.

    Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration,
             Object* link = nullptr);
    Tween To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end, float duration,
             Object* link = nullptr);
    Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float duration,
             Object* link = nullptr);
    Tween To(std::function<Rgba()> getter, std::function<void(Rgba)> setter, Rgba end, float duration,
             Object* link = nullptr);

    Tween Move(Placement& place, Vec3 worldEnd, float duration);
    Tween LocalMove(Placement& place, Vec3 localEnd, float duration);
    /// World y only; x and z are read afresh at every write, so other motion goes on.
    Tween MoveY(Placement& place, float worldY, float duration);
    Tween LocalMoveY(Placement& place, float localY, float duration);
    /// World rotation to Euler degrees, the short way round (slerp).
    Tween Rotate(Placement& place, Vec3 eulerEnd, float duration);
    Tween LocalRotate(Placement& place, Vec3 localEulerEnd, float duration);
    /// Turns to face `worldTarget` (fixed when the tween starts) with `up` as the up hint; slerp.
    Tween LookAt(Placement& place, Vec3 worldTarget, float duration, Vec3 up = Vec3::Up());
    /// Local scale.
    Tween Scale(Placement& place, Vec3 end, float duration);
    Tween Scale(Placement& place, float uniformEnd, float duration);
    /// Shakes the local rotation about the one it had at start: `vibrato` swings a second, up to
    /// `strength` degrees per axis, each swing turning within `randomness` degrees of straight back
    /// (kv::Random), fading linearly to nothing when `fadeOut`. Linear unless eased; ends exactly on
    /// the rotation it started from. A shake starting where others run takes over from them (they end
    /// without completing) and keeps their rest rotation.
    Tween ShakeRotation(Placement& place, float duration, Vec3 strength, int vibrato = 10, float randomness = 90,
                        bool fadeOut = true);

    /// An empty sequence to build; see sequence.h.
    kv::Sequence Sequence();

    // --- ending tweens -------------------------------------------------------------------------------
    /// Ends every tween and sequence without completing them.
    void KillAll();
    /// Ends, without completing, the tweens and sequences linked to `linked` (set with SetLink or a
    /// `link` argument) and the placement tweens on it. Returns how many ended.
    int Kill(Object& linked);
    /// Tweens and sequences that have not ended (a sequence's steps are not counted).
    size_t ActiveCount() const;

    /// On (the default), a tween that is only waiting (out its delay, or for the end it alone writes)
    /// leaves the frame's pass until it may be due, its object dies or it is touched; the same happens as
    /// when every tween is advanced every frame. Off: every tween every frame, every link looked at, for
    /// comparison.
    void SetSleeping(bool on);
    size_t SleepingCount() const { return sleepers_.size(); }

    // --- the frame -----------------------------------------------------------------------------------
    /// After the updates and routines, called by the runtime. Tweens made during this call start advancing next frame.
    void AfterUpdate(double scaledDt, double unscaledDt) override;

private:
    friend class Tween;
    friend class kv::Sequence;
    using Record = detail::TweenRecord;
    class Scope;

    // Inline: the frame looks every tween up several times.
    Record* Find(uint32_t index, uint32_t generation) {
        if (index >= count_) return nullptr;
        Record& r = At(index);
        if (r.generation != generation) return nullptr;
        if (r.state != detail::TweenState::Waiting && r.state != detail::TweenState::Running) return nullptr;
        return &r;
    }
    const Record* Find(uint32_t index, uint32_t generation) const {
        return const_cast<TweenService*>(this)->Find(index, generation);
    }
    Record& At(uint32_t index) { return chunks_[index / kChunk][index % kChunk]; }
    const Record& At(uint32_t index) const { return chunks_[index / kChunk][index % kChunk]; }
    bool Live(uint32_t index, uint32_t generation) const { return Find(index, generation) != nullptr; }
    /// Its own seconds, a sleeper's summed up to now.
    double ElapsedOf(uint32_t index) {
        Record& r = At(index);
        if (r.asleep) CatchUp(r);
        return r.elapsed;
    }

    uint32_t Acquire(detail::TweenKind kind, float duration, bool pending = true);
    Tween MakePlacementTween(detail::TweenKind kind, Placement& place, float duration);
    Tween Handle(uint32_t index) { return Tween(this, index, At(index).generation); }
    void End(uint32_t index);
    void Flush();

    // Tweens that write only their ends (Tween::SetEndsOnly).
    void Defer(uint32_t index);
    void Undefer(uint32_t index);
    /// Writes where a deferred tween stands now, if its object lives.
    void WriteDeferred(uint32_t index);
    /// Has the deferred tweens on `key` (one value of one placement) write where they stand, as far as
    /// the writes of every frame would have left the value for `reader`: in the frame's pass, the ones
    /// made before it have written this frame, the newer ones only in the last.
    void WriteDeferredOn(const void* key, const Record& reader);
    /// Deferred tweens are listed by the value of their placement that they write. A getter is game
    /// code, which sees the last write (docs/tweens.md); shakes start from their group.
    enum class Value : uintptr_t { Position, Rotation, Scale };
    static const void* KeyOf(const Placement* place, Value v) {
        return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(place) + static_cast<uintptr_t>(v));
    }
    static const void* DeferKey(const Record& r) {
        using detail::TweenKind;
        if (!r.place) return r.kind <= TweenKind::Rgba ? r.writes : nullptr;
        switch (r.kind) {
            case TweenKind::Move: case TweenKind::LocalMove: case TweenKind::MoveY: case TweenKind::LocalMoveY:
                return KeyOf(r.place, Value::Position);
            case TweenKind::Rotate: case TweenKind::LocalRotate: case TweenKind::LookAt:
                return KeyOf(r.place, Value::Rotation);
            case TweenKind::Scale: return KeyOf(r.place, Value::Scale);
            default: return nullptr;
        }
    }

    // Shakes of one placement, written together (see ShakeGroup).
    void JoinShakeGroup(uint32_t index);
    void LeaveShakeGroup(uint32_t index);
    void ShakeMoved(uint32_t index);
    void WriteShakeGroup(uint32_t group);
    void WriteDirtyShakeGroups();

    // Writers of the same value: the newest running one writes, the older ones are covered by it.
    static bool WritesWhole(detail::TweenKind k) {
        return k != detail::TweenKind::MoveY && k != detail::TweenKind::LocalMoveY && k != detail::TweenKind::Shake;
    }
    bool Covered(const Record& r) const { return r.coverIndex && Live(r.coverIndex - 1, r.coverGeneration); }
    /// Its linked object or its target has been destroyed.
    static bool ObjectGone(const Record& r) { return (r.hasLink && !r.link) || (r.hasTarget && !r.target); }
    /// Makes a running tween the newest writer of its value, or has it covered by a newer one.
    void TakeNewest(uint32_t index);

    void WriteTurn(Record& r, Quat world);

    // Sleeping tweens. Each time (game, real) keeps its frames' lengths for the last kRing frames it ran,
    // so that a sleeper's clock is summed later exactly as the frames would have summed it, and a wheel of
    // when each sleeper may be due by that time's own sum (a little early: the two sums round apart).
    static constexpr uint64_t kRing = 1024;
    static constexpr uint64_t kWheel = 512;           // slots, each 1/kSlotsPerSecond of the time
    static constexpr double kSlotsPerSecond = 128;
    struct Due {
        double at;  // the clock's time from which it may be due
        uint32_t index, generation, ticket;
    };
    struct SleepClock {
        uint64_t frame = 0;     // frames run so far (a frame of no time does not count)
        double time = 0;        // their lengths summed in order
        bool ranNow = false;    // the newest frame is this frame's (the pass has taken it or is taking it)
        std::array<double, kRing> lengths{};  // by frame % kRing
        std::vector<std::vector<Due>> wheel = std::vector<std::vector<Due>>(kWheel);  // by slot % kWheel
        uint64_t next = 0;      // the slot the time stood in at the last frame
        std::vector<Due> far;   // beyond the wheel's reach
        uint64_t farFirst = ~uint64_t{0};
        size_t entries = 0;     // in the wheel and beyond, stale ones included
    };
    static uint64_t SlotOf(double at) {
        const double s = at * kSlotsPerSecond;
        return s > 0 ? (s < 1e18 ? static_cast<uint64_t>(s) : uint64_t{1000000000000000000}) : 0;
    }
    void Tick(SleepClock& c, double dt) {
        c.ranNow = dt > 0;
        if (!c.ranNow) return;  // a frame of no time brings no sleeper nearer its end
        ++c.frame;
        c.lengths[c.frame % kRing] = dt;
        c.time += dt;
        if (c.entries) WakeDue(c);  // nobody sleeps on it otherwise (Enter finds the slot it stands in)
    }
    void WakeDue(SleepClock& c);
    void Enter(SleepClock& c, const Due& d);
    bool Sleep(uint32_t index);
    /// Sums a sleeper's clock up to where the frame's pass stands for it.
    void CatchUp(Record& r);
    /// Takes a sleeper back into the pass (visit) or out of sleep for good (it ends).
    void Rouse(uint32_t index, bool visit);
    void Touch(uint32_t index) {
        if (At(index).asleep) Rouse(index, true);
    }
    bool DueValid(const Due& d) const {
        const Record& r = At(d.index);
        return r.generation == d.generation && r.asleep && r.sleepTicket == d.ticket;
    }
    void WakeTheBereaved();  // sleepers whose link or target died
    /// A tween was given an object already destroyed: the pass must look at every tween's objects again.
    void NoteDeadLink() {
        newLink_ = true;
        allAlive_ = false;
    }
    void Sweep();            // sleepers whose clocks would fall off the lengths kept

    void AdvanceTop(uint32_t index, double dt);
    // A tween's turn in the pass: it only kept time (Idle: it may sleep), or went on, or AdvanceTop took it.
    enum class Pace { Kept, Idle, Advanced };
    Pace Visit(Record& r, uint32_t index, double dt, bool runs);
    bool StartRecord(uint32_t index);
    bool Apply(uint32_t index, double localTime, bool& finished);
    bool Write(uint32_t index, float eased, int64_t loop);
    bool AdvanceSequence(uint32_t index, bool& finished);
    bool Goto(uint32_t index, double timelineTime);
    void Finish(uint32_t index);
    void CompleteNow(uint32_t index, uint32_t generation);

    // Sequence building.
    void AddStep(uint32_t sequence, uint32_t generation, Tween tween, double insertAt, bool join);
    void AddCallback(uint32_t sequence, uint32_t generation, std::function<void()> callback);

    template <class F>
    bool CallGame(uint32_t index, const char* what, F&& f);
    std::string Describe(uint32_t index) const;

    // Records in fixed blocks: they stay put while the pool grows, and tweens made together sit together.
    static constexpr uint32_t kChunk = 64;
    static constexpr size_t kShakeWaypoints = 16;  // a second-long shake at the usual ten swings a second
    std::vector<std::unique_ptr<Record[]>> chunks_;
    uint32_t count_ = 0;  // records made so far
    uint64_t made_ = 0;   // tweens made so far
    std::vector<uint32_t> free_;
    // A listed tween, with its record's address (records never move) for the frame's pass.
    struct Listed {
        Record* record;
        uint64_t made;
        uint32_t index;
        uint32_t generation;
    };
    std::vector<Listed> active_;   // top-level tweens in creation order, the sleeping ones left out
    std::vector<Listed> kept_;     // the next frame's active_, made by the pass
    std::vector<Listed> pending_;  // made since the last advance began
    struct Woken {
        uint64_t made;
        Listed entry;
    };
    struct LaterMade {
        bool operator()(const Woken& a, const Woken& b) const { return a.made > b.made; }
    };
    std::vector<uint32_t> sleepers_;  // every sleeping record, in no order (Record::sleepSlot)
    uint64_t passes_ = 0;
    size_t coveredAsleep_ = 0;  // sleepers covered by a newer tween
    std::vector<Woken> wokenNow_;   // sleepers the pass visits in turn: the earliest made last, once sorted
    bool wokenSorted_ = false;
    std::vector<Woken> wokenNext_;  // sleepers woken after their turn in the pass, for the next one
    SleepClock clocks_[2];          // game time, real time
    // Within the pass, the tween whose turn it is: the ones made before it have taken this frame. 0 before
    // the pass, all ones outside it.
    uint64_t passMade_ = ~uint64_t{0};
    uint64_t livesSeen_ = 0;      // the count of ended lives when the sleepers were last looked at
    uint64_t livesAllAlive_ = ~uint64_t{0};  // ... when every listed tween's objects were known alive
    bool allAlive_ = false;       // within the pass: no life ended since, so no listed tween's did
    bool newLink_ = false;        // a tween was given an object that may already be dead
    uint64_t nextWoken_ = 0;      // within the pass: when the next woken one was made
    bool sleeping_ = true;
    std::vector<uint32_t> dead_;            // ended, released once no tween code is on the stack
    detail::PointerMap deferredOn_;      // deferred tweens by placement
    detail::PointerMap groupOf_;         // shake groups by placement
    detail::PointerMap newestOn_;        // the newest running writer of each value (index + 1, generation)
    std::vector<detail::ShakeGroup> groups_;
    std::vector<uint32_t> freeGroups_;
    std::vector<uint32_t> dirtyGroups_;
    bool advancing_ = false;  // in the frame's pass: shake groups are written at its end
    bool finishing_ = false;  // ending a tween that reached its end
    int depth_ = 0;
};

// --- game-code access to the current runtime's service ---------------------------------------------

/// The tween service of the current runtime; every call throws when no runtime exists.
class Tweens {
public:
    /// The current runtime's service, made on first use.
    static TweenService& Service() { return Runtime::Current().GetService<TweenService>(); }

    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration,
                    Object* link = nullptr) {
        return Service().To(std::move(getter), std::move(setter), end, duration, link);
    }
    static Tween To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end, float duration,
                    Object* link = nullptr) {
        return Service().To(std::move(getter), std::move(setter), end, duration, link);
    }
    static Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float duration,
                    Object* link = nullptr) {
        return Service().To(std::move(getter), std::move(setter), end, duration, link);
    }
    static Tween To(std::function<Rgba()> getter, std::function<void(Rgba)> setter, Rgba end, float duration,
                    Object* link = nullptr) {
        return Service().To(std::move(getter), std::move(setter), end, duration, link);
    }

    static Tween Move(Placement& place, Vec3 worldEnd, float duration) {
        return Service().Move(place, worldEnd, duration);
    }
    static Tween LocalMove(Placement& place, Vec3 localEnd, float duration) {
        return Service().LocalMove(place, localEnd, duration);
    }
    static Tween MoveY(Placement& place, float worldY, float duration) {
        return Service().MoveY(place, worldY, duration);
    }
    static Tween LocalMoveY(Placement& place, float localY, float duration) {
        return Service().LocalMoveY(place, localY, duration);
    }
    static Tween Rotate(Placement& place, Vec3 eulerEnd, float duration) {
        return Service().Rotate(place, eulerEnd, duration);
    }
    static Tween LocalRotate(Placement& place, Vec3 localEulerEnd, float duration) {
        return Service().LocalRotate(place, localEulerEnd, duration);
    }
    static Tween LookAt(Placement& place, Vec3 worldTarget, float duration, Vec3 up = Vec3::Up()) {
        return Service().LookAt(place, worldTarget, duration, up);
    }
    static Tween Scale(Placement& place, Vec3 end, float duration) { return Service().Scale(place, end, duration); }
    static Tween Scale(Placement& place, float uniformEnd, float duration) {
        return Service().Scale(place, uniformEnd, duration);
    }
    static Tween ShakeRotation(Placement& place, float duration, Vec3 strength, int vibrato = 10,
                               float randomness = 90, bool fadeOut = true) {
        return Service().ShakeRotation(place, duration, strength, vibrato, randomness, fadeOut);
    }

    static kv::Sequence Sequence() { return Service().Sequence(); }

    static void KillAll() { Service().KillAll(); }
    static int Kill(Object& linked) { return Service().Kill(linked); }
};

}  // namespace kv
