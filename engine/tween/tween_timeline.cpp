// Sequences: their steps on one timeline, played forward and back, looped and eased as a whole.
#include "engine/tween/tween_service.h"

#include "engine/core/log.h"
#include "engine/math/mathf.h"

#include "engine/tween/tween_internal.h"

namespace kv {

using namespace tween_detail;
using detail::StepRef;
using detail::TweenChannel;
using detail::TweenState;

// The sequence starts with zero length; AddStep stretches it as steps are placed.
kv::Sequence TweenService::Sequence() {
    const uint32_t i = Acquire(TweenKind::Sequence, 0.0f);
    return kv::Sequence(this, i, At(i).generation);
}

// --- sequences -------------------------------------------------------------------------------------

bool TweenService::AdvanceSequence(uint32_t index, bool& finished) {
    Record& s = At(index);
    const uint32_t gen = s.generation;
    const double length = s.duration;
    const Phase ph = PhaseOf(s.elapsed, length, s.loops);
    finished = ph.finished;
    const LoopType type = s.loopType == LoopType::Yoyo ? LoopType::Yoyo : LoopType::Restart;
    // Each loop that ended since the last advance is played out to its end, so its callbacks run.
    while (s.loopIndex < ph.loop) {
        const bool wasForward = Forward(type, s.loopIndex);
        if (!Goto(index, wasForward ? length : 0.0)) return false;
        ++s.loopIndex;
        // Completion flags are cleared when the coming loop runs forward, so a step's callback can
        // run once more in it. A loop running backward leaves them set.
        if (Forward(type, s.loopIndex)) {
            if (type == LoopType::Restart && !Goto(index, 0.0)) return false;  // steps back to their starts
            for (const StepRef& st : s.steps) {
                if (Record* c = Find(st.index, st.generation)) c->stepDone = false;
            }
        }
    }
    const bool forward = Forward(type, ph.loop);
    // A backward loop retraces the forward curve: a quarter of the way into one, f is 0.75, which
    // on a 2 second linear timeline gives t = 1.5. Clamping the eased value keeps an overshooting
    // ease within the timeline.
    const double f = forward ? ph.fraction : 1.0 - ph.fraction;
    const double eased =
        s.ease == Ease::Linear ? f : static_cast<double>(Mathf::Clamp01(Evaluate(s.ease, static_cast<float>(f))));
    const double t = eased * length;
    if (!Goto(index, t)) return false;
    return Live(index, gen);
}

// Moves the steps to one timeline time. Starting or writing a step can run game code that ends the
// sequence, so its generation is checked after each such call and false stops the walk.
bool TweenService::Goto(uint32_t index, double time) {
    Record& s = At(index);
    const uint32_t gen = s.generation;
    // An equal time counts as forward, the direction in which steps start and complete.
    const bool forward = time >= s.timelineTime;
    const size_t n = s.steps.size();
    for (size_t k = 0; k < n; ++k) {
        // Forward in the order the steps were added, so that a step ending hands its value to the next
        // one on the same property; backward in reverse, for the same reason.
        const StepRef st = s.steps[forward ? k : n - 1 - k];
        Record* c = Find(st.index, st.generation);
        if (!c) continue;
        if (ObjectGone(*c)) continue;  // its object is gone
        const double span = c->duration * c->loops;
        const double local = time - c->at;
        if (forward) {
            // Not reached yet. The walk goes on, because steps are in the order they were added,
            // not by start time.
            if (local < -kStepSlack) continue;
            if (!c->started) {
                const bool ok = StartRecord(st.index);
                if (!Live(index, gen)) return false;
                if (!ok || !Live(st.index, st.generation)) continue;
            }
            double lc = std::clamp(local, 0.0, span);
            if (lc + kStepSlack >= span) lc = span;  // ends exactly, before its callback runs
            if (lc != c->lastLocal) {
                c->lastLocal = lc;
                bool unused = false;
                const bool ok = Apply(st.index, lc, unused);
                if (!Live(index, gen)) return false;
                if (!ok) continue;
            }
            // A zero-length step has span 0, so it completes as soon as it is reached. The flag is
            // set before the call and keeps later forward moves past the end from repeating it.
            if (lc == span && !c->stepDone) {
                c->stepDone = true;
                if (c->onComplete) {
                    CallGame(st.index, c->kind == TweenKind::Callback ? "tween callback" : "tween OnComplete",
                             c->onComplete);
                    if (!Live(index, gen)) return false;
                }
            }
        } else {
            // A step that never started has no start value to return to. One whose start lies
            // after the new time clamps to 0 and so goes back to its start.
            if (!c->started) continue;
            const double lc = std::clamp(local, 0.0, span);
            if (lc != c->lastLocal) {
                c->lastLocal = lc;
                bool unused = false;
                Apply(st.index, lc, unused);
                if (!Live(index, gen)) return false;
            }
        }
    }
    s.timelineTime = time;
    return true;
}

void TweenService::AddStep(uint32_t sequence, uint32_t generation, Tween tween, double insertAt, bool join) {
    Record* s = Find(sequence, generation);
    if (!s) return;
    if (s->started) {
        Log::Error("tweens: a step was added to a sequence that has already started; it was left out");
        return;
    }
    // A handle from another service would index the wrong pool.
    Record* c = tween.service_ == this ? Find(tween.index_, tween.generation_) : nullptr;
    if (!c || c->kind == TweenKind::Sequence || c->parent >= 0 || c->started) {
        Log::Error("tweens: only a tween that has not started and is in no sequence can be a step; it was left out");
        return;
    }
    Touch(tween.index_);  // a step no longer sleeps on its own
    if (c->loops == -1) {
        Log::Warning("tweens: a step of a sequence cannot loop forever; it plays once");
        c->loops = 1;
    }
    c->loops = EffectiveLoops(c->loops, c->duration);
    const double start = join ? s->lastStart : insertAt;
    c->parent = sequence;
    // The delay shifts this step but not lastStart, so a joined step lines up with the undelayed
    // start. Inserted at 1 with delay 0.5, duration 2 and 2 loops, a step begins at 1.5 and the
    // sequence lasts at least 5.5.
    c->at = std::max(0.0, start) + c->delay;
    s->lastStart = std::max(0.0, start);
    s->duration = std::max(s->duration, c->at + c->duration * c->loops);
    s->steps.push_back({tween.index_, tween.generation_});
}

void TweenService::AddCallback(uint32_t sequence, uint32_t generation, std::function<void()> callback) {
    Record* s = Find(sequence, generation);
    if (!s) return;
    if (s->started) {
        Log::Error("tweens: a callback was added to a sequence that has already started; it was left out");
        return;
    }
    // The callback sits at the sequence's current end and adds no length; a step joined next
    // starts with it.
    const double at = s->duration;
    const uint32_t i = Acquire(TweenKind::Callback, 0.0f, false);
    s = &At(sequence);  // the pool may have grown; the record itself has not moved
    Record& c = At(i);
    // Stored as a completion callback, so Goto runs it the way it runs any step's ending.
    c.onComplete = std::move(callback);
    c.parent = sequence;
    c.at = at;
    s->lastStart = at;
    s->steps.push_back({i, c.generation});
}

}  // namespace kv
