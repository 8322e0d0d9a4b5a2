// The tween service's frame: advancing top-level tweens and sequences, finishing and completing them.
#include "engine/tween/tween_service.h"

#include <charconv>
#include <cstring>
#include <algorithm>
#include <limits>

#include "engine/tween/tween_internal.h"

namespace kv {

using namespace tween_detail;
using detail::StepRef;
using detail::TweenChannel;
using detail::TweenState;

namespace {

double DecimalSeconds(float seconds) {
    // The shortest decimal that reads back as this float, read as a double.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, seconds);
    double value = seconds;
    std::from_chars(text, written.ptr, value);
    return value;
}

}  // namespace

double detail::SecondsOf(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return 0.0;
    // Games use a handful of durations over and over: the last few conversions are kept, by the float's bits.
    struct Entry {
        uint32_t bits = 0;  // 0 is never stored: a zero duration returns above
        double value = 0;
    };
    constexpr uint32_t kEntries = 32;  // the hash below yields 5 bits
    thread_local Entry cache[kEntries];
    uint32_t bits;
    std::memcpy(&bits, &seconds, sizeof bits);
    // Round durations have all-zero low bits: a multiplicative hash spreads them by their high ones.
    Entry& e = cache[(bits * 0x9E3779B1u) >> 27];
    if (e.bits != bits) e = {bits, DecimalSeconds(seconds)};
    return e.value;
}

TweenService::TweenService(Runtime&) {}

TweenService::~TweenService() = default;

// --- the frame -------------------------------------------------------------------------------------

// One tween's turn in the pass, inline there: most turns are a few instructions.
[[gnu::always_inline]] inline TweenService::Pace TweenService::Visit(Record& rec, uint32_t index, double dt, bool runs) {
    Record* r = &rec;
    if (r->deferred) {
        if (!r->endsOnly && !Covered(*r)) {
            // What covered it has ended: it writes again, unless another newer one covers it.
            Undefer(index);
            TakeNewest(index);
        }
    }
    const bool alive = allAlive_ || !ObjectGone(*r);
    if (r->deferred && runs && alive) {
        // Writing only its end, or covered by a newer one, and not due in this frame: its time is all
        // there is to advance (as AdvanceTop would, to the bit).
        const double before = r->elapsed;
        const double after = before + dt;
        if (!(after + kTimeSlack >= r->deferSpan)) {  // PhaseOf's test, its product made once
            r->elapsed = after;
            return Pace::Idle;
        }
        // due: AdvanceTop takes the step itself
    } else if (!r->started && runs && r->waited + dt + kTimeSlack < r->delay && alive) {
        r->waited += dt;  // still waiting out its delay, as AdvanceTop would
        return Pace::Idle;
    } else if (r->started && !r->endsOnly && r->kind != TweenKind::Sequence && r->duration > 0 && runs && alive) {
        // Running and within its first loop after this step: AdvanceTop's arithmetic, written out.
        const double before = r->elapsed;
        r->elapsed += dt;
        const double q = r->elapsed / r->duration;
        if (!(r->loops > 0 && r->elapsed + kTimeSlack >= r->duration * r->loops) && q < 1.0) {
            if (r->kind == TweenKind::Shake && r->shakeGroup) {
                // Only the newest shake of an object is seen (see ShakeGroup): the others keep time.
                detail::ShakeGroup& g = groups_[r->shakeGroup - 1];
                if (g.members.back() == index) {
                    r->shakeOffset = ShakeOffset(*r, Evaluate(r->ease, static_cast<float>(q)));
                    if (!g.dirty) {
                        g.dirty = true;
                        dirtyGroups_.push_back(r->shakeGroup - 1);
                    }
                }
                return Pace::Kept;
            }
            if (r->coverIndex && Covered(*r)) {
                Defer(index);  // a newer tween writes over it: from now on it keeps time only
                return Pace::Kept;
            }
            Write(index, Evaluate(r->ease, static_cast<float>(q)), 0);
            return Pace::Kept;  // a setter may have ended it: its entry is passed over next frame
        }
        r->elapsed = before;
    }
    AdvanceTop(index, dt);
    return Pace::Advanced;
}

void TweenService::AfterUpdate(double scaledDt, double unscaledDt) {
    Scope scope(*this);
    passMade_ = 0;  // no tween has taken this frame yet
    Tick(clocks_[0], scaledDt);
    Tick(clocks_[1], unscaledDt);
    if (++passes_ % (kRing / 4) == 0) Sweep();  // a time runs at most one frame a pass
    if (!wokenNext_.empty()) {
        wokenNow_.insert(wokenNow_.end(), wokenNext_.begin(), wokenNext_.end());
        wokenNext_.clear();
    }
    if (detail::gLivesEnded.load(std::memory_order_relaxed) != livesSeen_) WakeTheBereaved();
    // The woken are taken from the back, the earliest made first; from now on they are woken in order.
    if (wokenNow_.size() > 1) std::sort(wokenNow_.begin(), wokenNow_.end(), LaterMade{});
    wokenSorted_ = true;
    active_.insert(active_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    // Tweens made by the code called below go to pending_, so this list holds still. The pass visits it
    // and the sleepers woken for this frame in creation order, and keeps what stays awake for the next.
    const size_t count = active_.size();
    const Listed* list = active_.data();
    kept_.resize(count + wokenNow_.size());
    Listed* out = kept_.data();
    size_t kept = 0;
    const bool scaledRuns = scaledDt > 0, unscaledRuns = unscaledDt > 0;
    // Every listed tween's objects lived at its last turn: while no life ends, they still do.
    const uint64_t livesAtStart = detail::gLivesEnded.load(std::memory_order_relaxed);
    allAlive_ = sleeping_ && livesAtStart == livesAllAlive_ && !newLink_;
    newLink_ = false;
    advancing_ = true;
    nextWoken_ = wokenNow_.empty() ? ~uint64_t{0} : wokenNow_.back().made;
    size_t k = 0;
    for (;;) {
        Listed e;
        if (k < count && list[k].made < nextWoken_) {
            e = list[k++];
        } else if (!wokenNow_.empty()) {
            e = wokenNow_.back().entry;
            wokenNow_.pop_back();
            nextWoken_ = wokenNow_.empty() ? ~uint64_t{0} : wokenNow_.back().made;
            if (kept + (count - k) + wokenNow_.size() + 1 > kept_.size()) {  // woken in the pass
                kept_.resize(kept + (count - k) + wokenNow_.size() + 1);
                out = kept_.data();
            }
        } else {
            break;
        }
        Record* r = e.record;
        // A record's generation moves on when its tween ends, so a match means it runs or waits.
        if (r->generation != e.generation || r->parent >= 0) continue;
        passMade_ = e.made;
        const bool unscaled = r->unscaled;
        const Pace turn = Visit(*r, e.index, unscaled ? unscaledDt : scaledDt, unscaled ? unscaledRuns : scaledRuns);
        if (turn == Pace::Kept) {
            out[kept++] = e;
        } else if (r->generation == e.generation && r->parent < 0 &&
                   !(sleeping_ && (!r->started || r->deferred) && Sleep(e.index))) {
            out[kept++] = e;
        }
    }
    kept_.resize(kept);
    active_.swap(kept_);
    // Had a life ended during the pass, a tween kept before it may be on it.
    if (detail::gLivesEnded.load(std::memory_order_relaxed) == livesAtStart) livesAllAlive_ = livesAtStart;
    allAlive_ = false;
    wokenSorted_ = false;
    passMade_ = ~uint64_t{0};
    advancing_ = false;
    WriteDirtyShakeGroups();  // after every tween of the frame, as one write an object
}

// --- sleeping tweens -------------------------------------------------------------------------------

void TweenService::WakeDue(SleepClock& c) {
    const uint64_t now = SlotOf(c.time);
    if (!c.far.empty() && c.farFirst < now + kWheel) {
        // Some come within the wheel's reach: into it, before its slots are looked at.
        uint64_t first = ~uint64_t{0};
        size_t w = 0;
        for (const Due& d : c.far) {
            if (!DueValid(d)) {
                --c.entries;
                continue;
            }
            const uint64_t slot = SlotOf(d.at);
            if (slot < now + kWheel) {
                c.wheel[std::max(slot, c.next) % kWheel].push_back(d);
            } else {
                first = std::min(first, slot);
                c.far[w++] = d;
            }
        }
        c.far.resize(w);
        c.farFirst = first;
    }
    // Every slot the time has reached or passed since the last frame (a slot may also hold sleepers due a
    // wheel's turn later: those stay).
    const uint64_t from = now - c.next >= kWheel ? now - kWheel + 1 : c.next;
    for (uint64_t i = from; i <= now; ++i) {
        std::vector<Due>& slot = c.wheel[i % kWheel];
        if (slot.empty()) continue;
        size_t w = 0;
        for (size_t j = 0; j < slot.size(); ++j) {
            const Due d = slot[j];
            if (d.at <= c.time) {
                --c.entries;
                if (DueValid(d)) Rouse(d.index, true);
            } else {
                slot[w++] = d;
            }
        }
        slot.resize(w);
    }
    c.next = now;
}

void TweenService::Enter(SleepClock& c, const Due& d) {
    if (!(d.at < std::numeric_limits<double>::infinity())) return;  // only a sweep or a touch wakes it
    if (c.entries++ == 0) c.next = SlotOf(c.time);
    const uint64_t slot = std::max(SlotOf(d.at), c.next);
    if (slot >= c.next + kWheel) {
        c.far.push_back(d);
        c.farFirst = std::min(c.farFirst, slot);
        return;
    }
    c.wheel[slot % kWheel].push_back(d);
}

void TweenService::Sweep() {
    for (size_t i = sleepers_.size(); i-- > 0;) {
        const uint32_t index = sleepers_[i];
        const Record& r = At(index);
        if (clocks_[r.unscaled ? 1 : 0].frame - r.sleepBase >= kRing / 2) Rouse(index, true);  // sleeps again after
    }
}

bool TweenService::Sleep(uint32_t index) {
    Record& r = At(index);
    if (ObjectGone(r)) return false;  // its next turn ends it
    double clock, end;
    if (!r.started) {
        if (r.state != TweenState::Waiting) return false;
        clock = r.waited;  // waiting out its delay
        end = r.delay;
    } else if (r.deferred && r.kind != TweenKind::Sequence && (r.endsOnly || Covered(r))) {
        // Waiting for the end it alone writes, or covered by a newer tween (which wakes it when it ends).
        clock = r.elapsed;
        end = r.deferSpan;
        if (!r.endsOnly) {
            r.sleepCovered = true;
            ++coveredAsleep_;
        }
    } else {
        return false;
    }
    SleepClock& c = clocks_[r.unscaled ? 1 : 0];
    r.asleep = true;
    ++r.sleepTicket;
    r.sleepBase = c.frame;
    r.sleepSlot = static_cast<uint32_t>(sleepers_.size());
    sleepers_.push_back(index);
    // It may be due once its clock, plus the slack of the pass's test, reaches its end. Its clock and the
    // time's sum add the same lengths and round apart by at most an ulp of either a frame, over fewer
    // than kRing frames (the sweep wakes it before): the margin covers that, twice over.
    double at = std::numeric_limits<double>::infinity();
    if (std::isfinite(end)) {
        const double margin = double(kRing + 64) * 0x1p-52 * (std::fabs(c.time) + 2 * std::fabs(end) + 1);
        at = c.time + ((end - kTimeSlack) - clock) - margin;
    }
    Enter(c, {at, index, r.generation, r.sleepTicket});
    return true;
}

void TweenService::CatchUp(Record& r) {
    const SleepClock& c = clocks_[r.unscaled ? 1 : 0];
    // This frame counts for it once the pass has passed its turn.
    const uint64_t upTo = c.frame - (c.ranNow && r.made >= passMade_ ? 1 : 0);
    if (upTo <= r.sleepBase) return;
    double& clock = r.started ? r.elapsed : r.waited;
    double sum = clock;
    const double* lengths = c.lengths.data();
    size_t i = (r.sleepBase + 1) % kRing;
    size_t n = upTo - r.sleepBase;  // at most kRing (see Sweep)
    while (n) {
        const size_t run = std::min<size_t>(n, kRing - i);
        const double* p = lengths + i;
        size_t j = 0;
        for (; j + 4 <= run; j += 4) sum = (((sum + p[j]) + p[j + 1]) + p[j + 2]) + p[j + 3];
        for (; j < run; ++j) sum += p[j];
        n -= run;
        i = 0;
    }
    clock = sum;
    r.sleepBase = upTo;
}

void TweenService::Rouse(uint32_t index, bool visit) {
    Record& r = At(index);
    if (!r.asleep) return;
    CatchUp(r);
    r.asleep = false;
    if (r.sleepCovered) {
        r.sleepCovered = false;
        --coveredAsleep_;
    }
    ++r.sleepTicket;
    const uint32_t last = sleepers_.back();
    sleepers_[r.sleepSlot] = last;
    At(last).sleepSlot = r.sleepSlot;
    sleepers_.pop_back();
    if (!visit) return;
    const Woken w{r.made, {&r, r.made, index, r.generation}};
    if (r.made > passMade_) {
        // Its turn in this pass is still to come.
        if (wokenSorted_) {
            wokenNow_.insert(std::upper_bound(wokenNow_.begin(), wokenNow_.end(), w, LaterMade{}), w);
            nextWoken_ = wokenNow_.back().made;
        } else {
            wokenNow_.push_back(w);
        }
    } else {
        wokenNext_.push_back(w);
    }
}

void TweenService::WakeTheBereaved() {
    livesSeen_ = detail::gLivesEnded.load(std::memory_order_relaxed);
    for (size_t i = sleepers_.size(); i-- > 0;) {
        const uint32_t index = sleepers_[i];
        const Record& r = At(index);
        if (ObjectGone(r)) Rouse(index, true);
    }
}

void TweenService::SetSleeping(bool on) {
    sleeping_ = on;
    if (on) return;
    Scope scope(*this);
    while (!sleepers_.empty()) Rouse(sleepers_.back(), true);
}

void TweenService::AdvanceTop(uint32_t index, double dt) {
    Record& r = At(index);
    const uint32_t gen = r.generation;
    if (ObjectGone(r)) {
        End(index);
        return;
    }
    if (!(dt > 0)) return;  // time stands still: not even the start value is read
    double step = dt;
    if (!r.started) {
        if (r.waited + dt + kTimeSlack < r.delay) {
            r.waited += dt;
            return;
        }
        step = std::max(0.0, r.waited + dt - r.delay);
        r.waited = r.delay;
        if (!StartRecord(index) || !Live(index, gen)) return;
    }
    r.elapsed += step;
    bool finished = false;
    if (r.kind == TweenKind::Sequence) {
        if (!AdvanceSequence(index, finished)) return;
    } else {
        if (r.endsOnly) {
            // Not due yet (as PhaseOf judges it): nothing to write.
            const bool due = r.duration <= 0 || (r.loops > 0 && r.elapsed + kTimeSlack >= r.duration * r.loops);
            if (!due) {
                Defer(index);
                return;
            }
            Undefer(index);
        } else if (r.deferred) {
            Undefer(index);  // covered, and due: it writes its end, which a newer tween may write over
        }
        if (!Apply(index, r.elapsed, finished)) return;
    }
    if (finished && Live(index, gen)) Finish(index);
}

bool TweenService::Apply(uint32_t index, double localTime, bool& finished) {
    Record& r = At(index);
    const Phase ph = PhaseOf(localTime, r.duration, r.loops);
    finished = ph.finished;
    const bool forward = Forward(r.loopType, ph.loop);
    const double f = forward ? ph.fraction : 1.0 - ph.fraction;
    const float eased = Evaluate(r.ease, static_cast<float>(f));
    const int64_t loop = r.loopType == LoopType::Incremental ? ph.loop : 0;
    return Write(index, eased, loop);
}

void TweenService::Finish(uint32_t index) {
    Record& r = At(index);
    const bool wasFinishing = finishing_;
    finishing_ = true;
    End(index);  // first, so that the callback sees it ended and may start a new one in its place
    finishing_ = wasFinishing;
    if (r.onComplete) CallGame(index, "tween OnComplete", r.onComplete);
}

void TweenService::CompleteNow(uint32_t index, uint32_t gen) {
    Scope scope(*this);
    Record* r = Find(index, gen);
    if (!r) return;
    Touch(index);
    if (r->parent >= 0) {
        Log::Warning("tweens: Complete on a step of a sequence does nothing; complete the sequence");
        return;
    }
    if (ObjectGone(*r)) {
        End(index);  // its object is gone: nothing to write, nothing to complete
        return;
    }
    if (!r->started) {
        r->waited = r->delay;
        if (!StartRecord(index) || !Live(index, gen)) return;
    }
    if (r->loops == -1) {
        // Forever ends at the end of the current loop.
        const double loop = r->duration > 0 ? std::floor(r->elapsed / r->duration) : 0.0;
        r->loops = static_cast<int>(std::min(loop + 1.0, double(std::numeric_limits<int>::max())));
    }
    r->elapsed = std::max(r->elapsed, r->duration * r->loops);
    Undefer(index);
    bool finished = false;
    if (r->kind == TweenKind::Sequence) {
        if (!AdvanceSequence(index, finished)) return;
    } else {
        if (!Apply(index, r->elapsed, finished)) return;
    }
    if (Live(index, gen)) Finish(index);
}

}  // namespace kv
