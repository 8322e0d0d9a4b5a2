/*
 * Turns calls on a tween handle into changes to its pooled record. Each call looks the record up
 * by slot index and generation, so a handle whose tween has ended changes nothing. Changes to
 * timing, link or endsOnly go through Touch first, which wakes a sleeping tween before its fields
 * change. Setters return the handle for chaining, even when they ignore the call.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/tween/tween_service.h"

namespace kv {

Tween& Tween::SetEase(Ease ease) {
    if (auto* r = service_ ? service_->Find(index_, generation_) : nullptr) r->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    auto* r = service_ ? service_->Find(index_, generation_) : nullptr;
    if (!r || r->started) return *this;
    if (r->parent >= 0) {
        Log::Warning("tweens: a step's delay is set before it is added to its sequence; ignored");
        return *this;
    }
    service_->Touch(index_);
    r->delay = detail::SecondsOf(seconds);
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    auto* r = service_ ? service_->Find(index_, generation_) : nullptr;
    if (!r) return *this;
    if (r->parent >= 0) {
        Log::Warning("tweens: a step's loops are set before it is added to its sequence; ignored");
        return *this;
    }
    service_->Touch(index_);
    // Only -1 means endless: 0 or -5 becomes 1.
    r->loops = count == -1 ? -1 : std::max(1, count);
    // Defer worked this span out from the old loop count; a deferred 2 s tween set to 3 loops now
    // spans 6 s.
    if (r->deferred) r->deferSpan = r->loops > 0 ? r->duration * r->loops : std::numeric_limits<double>::infinity();
    r->loopType = type;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto* r = service_ ? service_->Find(index_, generation_) : nullptr) r->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::SetLink(Object& object) {
    if (auto* r = service_ ? service_->Find(index_, generation_) : nullptr) {
        service_->Touch(index_);
        r->link.Reset(&object);
        if (!object.IsAlive()) service_->NoteDeadLink();
        r->hasLink = true;
    }
    return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
    if (auto* r = service_ ? service_->Find(index_, generation_) : nullptr) {
        service_->Touch(index_);  // its clock is summed on the time it kept so far
        r->unscaled = unscaled;
    }
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    auto* r = service_ ? service_->Find(index_, generation_) : nullptr;
    // StartRecord adds the start value to the end once (from 5, offset 3: ends at 8), so a later
    // change could not take effect.
    if (r && !r->started) r->relative = relative;
    return *this;
}

Tween& Tween::SetSeenBetween(bool seen) {
    if (auto* r = service_ ? service_->Find(index_, generation_) : nullptr) r->seenBetween = seen;
    return *this;
}

Tween& Tween::SetWrites(const void* value) {
    if (auto* r = service_ ? service_->Find(index_, generation_) : nullptr) {
        if (!r->started && r->kind <= detail::TweenKind::Rgba) r->writes = value;
    }
    return *this;
}

Tween& Tween::SetEndsOnly(bool endsOnly) {
    if (auto* r = service_ ? service_->Find(index_, generation_) : nullptr) {
        service_->Touch(index_);
        r->endsOnly = endsOnly;
        // Writes at r->elapsed, so it must follow Touch; it does nothing if no write was held
        // back.
        if (!endsOnly) service_->WriteDeferred(index_);
    }
    return *this;
}

void Tween::Kill(bool complete) {
    if (!service_ || !service_->Live(index_, generation_)) return;
    if (complete) service_->CompleteNow(index_, generation_);
    // End takes only an index, so liveness is checked again: completing may have ended this tween
    // already.
    if (service_->Live(index_, generation_)) service_->End(index_);
}

void Tween::Complete() {
    if (service_) service_->CompleteNow(index_, generation_);
}

bool Tween::IsActive() const { return service_ && service_->Live(index_, generation_); }

float Tween::Elapsed() const {
    const auto* r = service_ ? service_->Find(index_, generation_) : nullptr;
    if (!r) return 0.0f;
    // A step's lastLocal is -1 until its timeline first reaches it, which reads as 0 here.
    return static_cast<float>(r->parent >= 0 ? std::max(0.0, r->lastLocal) : service_->ElapsedOf(index_));
}

}  // namespace kv
