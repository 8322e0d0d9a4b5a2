/*
 * Gives a sequence handle its behaviour by passing each call to the tween service's record with
 * the same index and generation. Calls that build the timeline go to the service or change the
 * record's duration, while settings, ending and state queries go through AsTween and so follow the
 * rules of Tween. Builder calls return the handle even when they had no effect, so a chain goes on
 * regardless.
 */
#include "engine/tween/sequence.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/tween/tween_service.h"

namespace kv {

Sequence& Sequence::Append(Tween tween) {
    // The present duration is the new step's start time, so a tween appended to a 2 s timeline is
    // placed at 2.0.
    if (auto* s = service_ ? service_->Find(index_, generation_) : nullptr) {
        service_->AddStep(index_, generation_, tween, s->duration, false);
    }
    return *this;
}

Sequence& Sequence::Join(Tween tween) {
    if (service_) service_->AddStep(index_, generation_, tween, 0.0, true);
    return *this;
}

Sequence& Sequence::Insert(float atTime, Tween tween) {
    if (service_) service_->AddStep(index_, generation_, tween, detail::SecondsOf(atTime), false);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    auto* s = service_ ? service_->Find(index_, generation_) : nullptr;
    if (!s) return *this;
    // The interval changes the record directly, without AddStep, so the check for a started
    // sequence has to be made here.
    if (s->started) {
        Log::Error("tweens: an interval was added to a sequence that has already started; it was left out");
        return *this;
    }
    s->duration += detail::SecondsOf(seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (service_) service_->AddCallback(index_, generation_, std::move(callback));
    return *this;
}

Sequence& Sequence::SetEase(Ease ease) {
    // The Tween is a temporary, but the setting lasts because it is stored in the shared record.
    AsTween().SetEase(ease);
    return *this;
}

Sequence& Sequence::SetDelay(float seconds) {
    AsTween().SetDelay(seconds);
    return *this;
}

Sequence& Sequence::SetLoops(int count, LoopType type) {
    AsTween().SetLoops(count, type);
    return *this;
}

Sequence& Sequence::OnComplete(std::function<void()> callback) {
    AsTween().OnComplete(std::move(callback));
    return *this;
}

Sequence& Sequence::SetLink(Object& object) {
    AsTween().SetLink(object);
    return *this;
}

Sequence& Sequence::SetUnscaled(bool unscaled) {
    AsTween().SetUnscaled(unscaled);
    return *this;
}

void Sequence::Kill(bool complete) { AsTween().Kill(complete); }

void Sequence::Complete() { AsTween().Complete(); }

bool Sequence::IsActive() const { return AsTween().IsActive(); }

float Sequence::Elapsed() const { return AsTween().Elapsed(); }

float Sequence::Duration() const {
    const auto* s = service_ ? service_->Find(index_, generation_) : nullptr;
    // This is the timeline's length alone; delay and loops are not counted.
    return s ? static_cast<float>(s->duration) : 0.0f;
}

}  // namespace kv
