// The tween pool: records in fixed blocks, reused by index and generation; ending and killing tweens.
#include "engine/tween/tween_service.h"

#include <limits>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

#include "engine/tween/tween_internal.h"

namespace kv {

using namespace tween_detail;
using detail::StepRef;
using detail::TweenChannel;
using detail::TweenState;

// --- pool ------------------------------------------------------------------------------------------

uint32_t TweenService::Acquire(TweenKind kind, float duration, bool pending) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        if (count_ % kChunk == 0) {
            chunks_.push_back(std::make_unique<Record[]>(kChunk));
            // Records serve every kind in turn: room for a shake's swings up front, so that a record first
            // used by another kind does not allocate the first time it shakes, deep into a fight.
            for (uint32_t k = 0; k < kChunk; ++k) {
                Record& fresh = chunks_.back()[k];
                fresh.waypoints.reserve(kShakeWaypoints);
                fresh.swingDirections.reserve(kShakeWaypoints);
                fresh.swingAngles.reserve(kShakeWaypoints);
            }
        }
        index = count_++;
    }
    Record& r = At(index);
    r.state = TweenState::Waiting;
    r.kind = kind;
    r.made = ++made_;
    // Shakes swing at an even pace; a sequence's timeline runs as its steps are eased.
    r.ease = (kind == TweenKind::Shake || kind == TweenKind::Sequence || kind == TweenKind::Callback)
                 ? Ease::Linear
                 : Ease::OutQuad;
    r.loopType = LoopType::Restart;
    r.loops = 1;
    r.started = r.unscaled = r.relative = r.hasLink = r.hasTarget = r.stepDone = r.endsOnly = r.deferred = false;
    r.asleep = false;
    r.writes = nullptr;
    r.coverIndex = r.coverGeneration = 0;
    r.newest = false;
    r.seenBetween = false;
    r.delay = r.waited = r.elapsed = 0;
    r.duration = detail::SecondsOf(duration);
    r.parent = -1;
    r.at = 0;
    r.lastLocal = -1;
    r.place = nullptr;
    r.qFrom = r.qTo = Quat::Identity();
    r.aux = Vec3::Zero();
    r.up = Vec3::Up();
    r.lastStart = r.timelineTime = 0;
    r.loopIndex = 0;
    if (pending) pending_.push_back({&r, r.made, index, r.generation});
    return index;
}

void TweenService::End(uint32_t index) {
    Record& r = At(index);
    if (r.state != TweenState::Waiting && r.state != TweenState::Running) return;
    if (r.asleep) Rouse(index, false);  // a sleeper's clock is summed first: it may write where it stands
    if (r.deferred) {
        // It ends where it stands, as if it had written every frame; unless a newer tween writes the whole
        // value after it, whose write would have covered this one.
        bool covered = Covered(r);
        for (uint32_t n = r.deferNext; n && !covered; n = At(n - 1).deferNext) {
            const TweenKind k = At(n - 1).kind;
            covered = k != TweenKind::MoveY && k != TweenKind::LocalMoveY;
        }
        if (covered) Undefer(index);
        else WriteDeferred(index);
        if (r.state != TweenState::Waiting && r.state != TweenState::Running) return;
    }
    if (r.shakeGroup) LeaveShakeGroup(index);
    if (r.newest && coveredAsleep_) {  // it has been the newest writer of its value: it may cover older ones
        // The tweens it covered write again from their next turn: the sleeping ones wake for it.
        const void* key = DeferKey(r);
        if (const detail::PointerMap::Slot* s = key ? deferredOn_.Find(key) : nullptr) {
            for (uint32_t n = s->first; n; n = At(n - 1).deferNext) {
                const Record& d = At(n - 1);
                if (d.asleep && d.coverIndex == index + 1 && d.coverGeneration == r.generation) Touch(n - 1);
            }
        }
    }
    if (r.newest) {
        r.newest = false;
        const void* key = DeferKey(r);
        detail::PointerMap::Slot* s = key ? newestOn_.Find(key) : nullptr;
        if (s && s->first == index + 1 && s->last == r.generation) newestOn_.Erase(key);
    }
    r.state = TweenState::Dead;
    ++r.generation;  // every handle and list entry now reads it as ended
    dead_.push_back(index);
    if (r.kind == TweenKind::Sequence) {
        for (const StepRef& s : r.steps) {
            if (Live(s.index, s.generation)) End(s.index);
        }
    }
    if (depth_ == 0) Flush();
}

void TweenService::Flush() {
    // Clearing may run destructors of captured game objects, which may end more tweens: those join the
    // list instead of flushing from inside this loop.
    ++depth_;
    while (!dead_.empty()) {
        const uint32_t index = dead_.back();
        dead_.pop_back();
        Record& r = At(index);
        r.state = TweenState::Free;
        r.onComplete = nullptr;
        r.channel = std::monostate{};
        r.link.Reset();
        r.target.Reset();
        r.waypoints.clear();
        r.swingDirections.clear();
        r.swingAngles.clear();
        r.swings = 0;
        r.steps.clear();
        free_.push_back(index);
    }
    --depth_;
}

// --- tweens that write only their ends --------------------------------------------------------------

detail::PointerMap::Slot& detail::PointerMap::Insert(const void* key) {
    if ((used_ + 1) * 2 > slots_.size()) {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& s : old) {
            if (s.key) slots_[Seek(s.key)] = s;
        }
    }
    Slot& s = slots_[Seek(key)];
    if (!s.key) {
        s = {key, 0, 0};
        ++used_;
    }
    return s;
}

void detail::PointerMap::Erase(const void* key) {
    const size_t mask = slots_.size() - 1;
    size_t i = Seek(key);
    if (slots_[i].key != key) return;
    // Backward-shift deletion: later entries of the same run move up, so no probe stops early.
    for (size_t j = (i + 1) & mask; slots_[j].key; j = (j + 1) & mask) {
        const size_t home = Home(slots_[j].key);
        const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (!between) {
            slots_[i] = slots_[j];
            i = j;
        }
    }
    slots_[i] = {};
    --used_;
}

void TweenService::Defer(uint32_t index) {
    Record& r = At(index);
    if (r.deferred) return;
    r.deferred = true;
    r.deferSpan = r.loops > 0 ? r.duration * r.loops : std::numeric_limits<double>::infinity();
    r.deferKey = DeferKey(r);
    if (!r.deferKey) return;
    // In the order they were made: usually at the end, since tweens defer in the order they advance.
    detail::PointerMap::Slot& s = deferredOn_.Insert(r.deferKey);
    uint32_t before = s.last;
    while (before && At(before - 1).made > r.made) before = At(before - 1).deferPrev;
    const uint32_t after = before ? At(before - 1).deferNext : s.first;
    r.deferPrev = before;
    r.deferNext = after;
    if (before) At(before - 1).deferNext = index + 1;
    else s.first = index + 1;
    if (after) At(after - 1).deferPrev = index + 1;
    else s.last = index + 1;
}

void TweenService::Undefer(uint32_t index) {
    Record& r = At(index);
    if (!r.deferred) return;
    Touch(index);  // no longer only waiting for its end: its next turn defers it again
    r.deferred = false;
    if (r.deferKey) {
        detail::PointerMap::Slot* s = deferredOn_.Find(r.deferKey);
        if (r.deferPrev) At(r.deferPrev - 1).deferNext = r.deferNext;
        else if (s) s->first = r.deferNext;
        if (r.deferNext) At(r.deferNext - 1).deferPrev = r.deferPrev;
        else if (s) s->last = r.deferPrev;
        if (s && !s->first) deferredOn_.Erase(r.deferKey);
    }
    r.deferKey = nullptr;
    r.deferPrev = r.deferNext = 0;
}

void TweenService::WriteDeferred(uint32_t index) {
    Record& r = At(index);
    if (!r.deferred) return;
    Undefer(index);
    if (ObjectGone(r)) return;  // nothing left to write to
    Scope scope(*this);
    bool unused = false;
    Apply(index, r.elapsed, unused);
}

void TweenService::TakeNewest(uint32_t index) {
    Record& r = At(index);
    r.coverIndex = r.coverGeneration = 0;
    // A step writes only as its sequence's timeline passes it, and one that writes only its ends has
    // nothing in between to cover: neither covers anything.
    const void* key = r.parent < 0 && !r.endsOnly && WritesWhole(r.kind) ? DeferKey(r) : nullptr;
    if (!key) return;
    detail::PointerMap::Slot& s = newestOn_.Insert(key);
    if (s.first && s.first != index + 1 && Live(s.first - 1, s.last)) {
        Record& newest = At(s.first - 1);
        if (newest.made > r.made) {
            r.coverIndex = s.first;
            r.coverGeneration = s.last;
            return;
        }
        newest.coverIndex = index + 1;  // covered from now on
        newest.coverGeneration = r.generation;
    }
    s.first = index + 1;
    s.last = r.generation;
    r.newest = true;
}

void TweenService::WriteDeferredOn(const void* key, const Record& reader) {
    if (!key) return;
    detail::PointerMap::Slot* s = deferredOn_.Find(key);
    if (!s) return;
    // The last writer the reader would see: in the pass, the newest made before it (written this frame);
    // failing that, or outside the pass, the newest (written last frame, or last).
    uint32_t last = s->last;
    if (advancing_) {
        while (last && At(last - 1).made > reader.made) last = At(last - 1).deferPrev;
        if (!last) last = s->last;
    }
    // A newer writer that writes every frame and has written before the reader covers it: nothing to write.
    if (const detail::PointerMap::Slot* n = newestOn_.Find(key); n && Live(n->first - 1, n->last)) {
        const Record& newest = At(n->first - 1);
        if (!newest.deferred && newest.made > At(last - 1).made && (!advancing_ || newest.made < reader.made)) return;
    }
    // Back to the newest that writes the whole value (MoveY writes only y), then forward to `last`.
    uint32_t from = last;
    while (from) {
        const TweenKind k = At(from - 1).kind;
        if (k != TweenKind::MoveY && k != TweenKind::LocalMoveY) break;
        from = At(from - 1).deferPrev;
    }
    if (!from) from = s->first;
    // Placement writes call no game code, so the list changes only by these writes; the ones not
    // written stay deferred, their values written over.
    for (;;) {
        const uint32_t next = At(from - 1).deferNext;
        WriteDeferred(from - 1);
        if (from == last || !next) break;
        from = next;
    }
}

std::string TweenService::Describe(uint32_t index) const {
    const Record& r = At(index);
    for (const Ref<Object>* ref : {&r.target, &r.link}) {
        // dynamic_cast of a null pointer gives null, so an empty target falls through to the link.
        Object* o = ref->Get();
        if (auto* so = dynamic_cast<SceneObject*>(o)) return so->Path();
        if (auto* c = dynamic_cast<Component*>(o)) return c->DebugName();
    }
    return "an unlinked tween";
}

// --- ending tweens ---------------------------------------------------------------------------------

void TweenService::KillAll() {
    Scope scope(*this);
    for (uint32_t i = 0; i < count_; ++i) {
        // Steps are left to their sequence's End; for a free or dead slot End returns at once.
        if (At(i).parent < 0) End(i);
    }
}

int TweenService::Kill(Object& linked) {
    Scope scope(*this);
    int ended = 0;
    for (uint32_t i = 0; i < count_; ++i) {
        Record& r = At(i);
        // A step on this object is neither ended nor counted by itself; its sequence goes on
        // unless that is linked to the object.
        if (r.parent >= 0 || (r.state != TweenState::Waiting && r.state != TweenState::Running)) continue;
        if (r.link.Get() == &linked || r.target.Get() == &linked) {
            End(i);
            ++ended;
        }
    }
    return ended;
}

size_t TweenService::ActiveCount() const {
    size_t n = 0;
    for (uint32_t i = 0; i < count_; ++i) {
        const Record& r = At(i);
        // A sequence with three steps counts as one.
        if (r.parent < 0 && (r.state == TweenState::Waiting || r.state == TweenState::Running)) ++n;
    }
    return n;
}

}  // namespace kv
