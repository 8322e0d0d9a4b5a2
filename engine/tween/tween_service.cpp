// The tween service's frame: advancing top-level tweens and sequences, finishing and completing them.
#include "engine/tween/tween_service.h"

#include <charconv>
#include <cstring>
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

void TweenService::AfterUpdate(double scaledDt, double unscaledDt) {
    Scope scope(*this);
    active_.insert(active_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    // Tweens made by the code called below go to pending_, so this list holds still. An entry whose tween
    // has ended (its generation no longer matches) or become a step is passed over, and the list is
    // compacted once such entries make up an eighth of it: rewriting every entry every frame cost more.
    const size_t count = active_.size();
    size_t stale = 0;
    const bool scaledRuns = scaledDt > 0, unscaledRuns = unscaledDt > 0;
    advancing_ = true;
    for (size_t k = 0; k < count; ++k) {
        const Listed e = active_[k];
        Record* r = e.record;
        // A record's generation moves on when its tween ends, so a match means it runs or waits.
        if (r->generation != e.generation || r->parent >= 0) {
            ++stale;
            continue;
        }
        const double dt = r->unscaled ? unscaledDt : scaledDt;
        const bool runs = r->unscaled ? unscaledRuns : scaledRuns;  // dt > 0
        if (r->deferred) {
            if (!r->endsOnly && !Covered(*r)) {
                // What covered it has ended: it writes again, unless another newer one covers it.
                Undefer(e.index);
                TakeNewest(e.index);
            }
        }
        if (r->deferred && runs && (!r->hasLink || r->link) && (!r->hasTarget || r->target)) {
            // Writing only its end, or covered by a newer one, and not due in this frame: its time is all
            // there is to advance (as AdvanceTop would, to the bit).
            const double before = r->elapsed;
            const double after = before + dt;
            if (!(after + kTimeSlack >= r->deferSpan)) {  // PhaseOf's test, its product made once
                r->elapsed = after;
                continue;
            }
            // due: AdvanceTop takes the step itself
        } else if (!r->started && runs && r->waited + dt + kTimeSlack < r->delay &&
                   (!r->hasLink || r->link) && (!r->hasTarget || r->target)) {
            r->waited += dt;  // still waiting out its delay, as AdvanceTop would
            continue;
        } else if (r->started && !r->endsOnly && r->kind != TweenKind::Sequence && r->duration > 0 && runs &&
                   (!r->hasLink || r->link) && (!r->hasTarget || r->target)) {
            // Running and within its first loop after this step: AdvanceTop's arithmetic, written out.
            const double before = r->elapsed;
            r->elapsed += dt;
            const double q = r->elapsed / r->duration;
            if (!(r->loops > 0 && r->elapsed + kTimeSlack >= r->duration * r->loops) && q < 1.0) {
                if (r->kind == TweenKind::Shake && r->shakeGroup) {
                    // Only the newest shake of an object is seen (see ShakeGroup): the others keep time.
                    detail::ShakeGroup& g = groups_[r->shakeGroup - 1];
                    if (g.members.back() == e.index) {
                        r->shakeOffset = ShakeOffset(*r, Evaluate(r->ease, static_cast<float>(q)));
                        if (!g.dirty) {
                            g.dirty = true;
                            dirtyGroups_.push_back(r->shakeGroup - 1);
                        }
                    }
                    continue;
                }
                if (r->coverIndex && Covered(*r)) {
                    Defer(e.index);  // a newer tween writes over it: from now on it keeps time only
                    continue;
                }
                Write(e.index, Evaluate(r->ease, static_cast<float>(q)), 0);
                continue;  // a setter may have ended it: its entry goes at the next compaction
            }
            r->elapsed = before;
        }
        AdvanceTop(e.index, dt);
    }
    if (stale * 8 >= count && stale > 0) {
        // Entries of tweens ended in this pass go too: the next pass would only have passed over them.
        active_.erase(std::remove_if(active_.begin(), active_.end(),
                                     [](const Listed& e) {
                                         return e.record->generation != e.generation || e.record->parent >= 0;
                                     }),
                      active_.end());
    }
    advancing_ = false;
    WriteDirtyShakeGroups();  // after every tween of the frame, as one write an object
}

void TweenService::AdvanceTop(uint32_t index, double dt) {
    Record& r = At(index);
    const uint32_t gen = r.generation;
    if ((r.hasLink && !r.link) || (r.hasTarget && !r.target)) {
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
    if (r->parent >= 0) {
        Log::Warning("tweens: Complete on a step of a sequence does nothing; complete the sequence");
        return;
    }
    if ((r->hasLink && !r->link) || (r->hasTarget && !r->target)) {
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
