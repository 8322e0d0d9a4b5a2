/*
 * Puts each text on a pooled copy and takes it through fade-in, wait and rise by one of two
 * routes. Normally tweens do it, the fade-in's completion starting the fade-out and the move. When
 * nothing draws and the pool plays its copies, the text joins a clock instead, which AdvanceUnseen
 * moves on by each frame's time. Both routes finish with a transparent label, a raised position
 * and the copy off. OnCreate has to come first, since it fills the pool and sizes the per-copy
 * serials.
 */
#include "game/libraries/floating_text/floating_text_manager.h"
#include "engine/core/placement.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/field_error.h"
#include "engine/core/scene_object.h"
#include "engine/math/random.h"
#include "engine/render/render_system.h"
#include "engine/tween/tween_internal.h"
#include "engine/tween/tween_service.h"
#include "game/libraries/floating_text/unseen_texts.h"

namespace FloatingText {

// _textPool is not listed because OnCreate finds it on the manager's own object.
void FloatingTextManager::Describe(kv::Schema<FloatingTextManager>& s) {
    s.Field("textTemplate", &FloatingTextManager::textTemplate);
    s.Field("amountToPool", &FloatingTextManager::amountToPool);
    s.Field("floatDuration", &FloatingTextManager::floatDuration);
    s.Field("floatAmount", &FloatingTextManager::floatAmount);
    s.Field("floatEase", &FloatingTextManager::floatEase);
    s.Field("floatDelay", &FloatingTextManager::floatDelay);
    s.Field("fadeInDuration", &FloatingTextManager::fadeInDuration);
    s.Field("randomRotation", &FloatingTextManager::randomRotation);
    s.Field("rotationRange", &FloatingTextManager::rotationRange);
    s.Field("colors", &FloatingTextManager::colors);
    s.Field("randomTexts", &FloatingTextManager::randomTexts);
}

void FloatingTextManager::Validate() const {
    if (!textTemplate) throw kv::FieldError("textTemplate", "is missing: there is no text to copy");
    if (amountToPool < 1) throw kv::FieldError("amountToPool", "must be 1 or more, found " + std::to_string(amountToPool));
}

void FloatingTextManager::OnCreate() {
    _textPool = Owner().GetComponent<TextPool>();
    // An empty pool would fail at the first hit, far from the cause: refuse it here, naming the field.
    if (!_textPool) throw std::logic_error(Owner().Path() + ": FloatingTextManager needs a TextPool on its object");
    if (!textTemplate) throw std::logic_error(Owner().Path() + ": FloatingTextManager field 'textTemplate' is not set");
    if (amountToPool < 1) {
        throw std::logic_error(Owner().Path() + ": FloatingTextManager field 'amountToPool' must be at least 1, is " +
                               std::to_string(amountToPool));
    }
    _textPool->Init(textTemplate.Get(), amountToPool);
    // Sized after Init, when the number of copies is known. 0 means no text yet, as the first
    // serial given out is 1.
    newest_.assign(_textPool->Count(), 0);
}

void FloatingTextManager::OnDestroy() {
    if (!clocked_) return;
    kv::SceneObject& o = Owner();
    if (kv::Runtime* runtime = o.GetRuntime()) {
        // The service was handed a reference to this manager, so it must be taken off the list
        // before the manager is gone.
        if (auto* clock = runtime->FindService<UnseenTexts>()) clock->Remove(*this);
    }
    clocked_ = false;
}

void FloatingTextManager::SpawnText(const std::string& text, kv::Vec3 position, kv::Rgba color) {
    if (!_textPool) return;
    FloatingCanvas& instance = _textPool->Show(position);
    instance.SetText(text);
    // The colour has to be set before either route starts, because both read the label's colour as
    // the one to fade in to.
    instance.SetTextColor(color);
    if (randomRotation) {
        // Drawn before the routes part, so a seen and an unseen text take the same random numbers.
        const float angle = kv::Random::Range(rotationRange.x, rotationRange.y);
        instance.Place().SetLocalRotation(kv::Quat::Euler(0, 0, angle));
    }
    if (_textPool->PlaysCopies()) {
        const uint32_t copy = instance.PoolCopy();
        // Numbered even when frames are drawn: a clock begun earlier may still hold this copy, and
        // the newer serial keeps it from writing its colour and position over this text.
        if (copy < newest_.size()) newest_[copy] = ++serial_;
        if (!kv::RenderSystem::CurrentDraws()) {
            StartUnseen(instance);
            return;
        }
    }
    FloatingCanvas* target = &instance;
    instance.FadeInInTime(fadeInDuration, kv::Ease::Linear, [this, target] { StartFloating(*target); });
}

void FloatingTextManager::SpawnRandomText(kv::Vec3 position) {
    // Leaves before any random number is drawn.
    if (randomTexts.empty() || colors.empty()) return;
    const std::string& text = randomTexts[static_cast<size_t>(kv::Random::Range(0, static_cast<int>(randomTexts.size())))];
    const kv::Rgba color = colors[static_cast<size_t>(kv::Random::Range(0, static_cast<int>(colors.size())))];
    SpawnText(text, position, color);
}

void FloatingTextManager::StartFloating(FloatingCanvas& instance) {
    // Fade and move share delay, duration and ease, so they run together. With a delay of 0.5 and
    // a duration of 1, the copy is gone 1.5 seconds after its fade-in ended.
    instance.FadeOutInTime(floatDuration, floatEase, floatDelay);
    kv::Placement& p = instance.Place();
    kv::Tweens::Move(p, p.Position() + kv::Vec3{0, floatAmount, 0}, floatDuration)
        .SetEase(floatEase)
        .SetDelay(floatDelay)
        .SetEndsOnly(!kv::RenderSystem::CurrentDraws());
}

void FloatingTextManager::StartUnseen(FloatingCanvas& instance) {
    kv::UiText* label = instance.Label();
    if (!label) return;  // no label, no fade (as FadeInInTime): the copy stays on
    const kv::Rgba c = label->color;
    label->color = {c.r, c.g, c.b, 0};  // as the fade-in's start
    const double fadeIn = kv::detail::SecondsOf(fadeInDuration);
    // A clock is shared only by texts exactly in step: same fade-in length, no frame counted yet,
    // and no pass running. Three texts in one frame use one clock; a fourth, started after the
    // next AdvanceUnseen, opens another.
    if (clocks_.empty() || advancing_ || clocks_.back().advanced || clocks_.back().fadeIn != fadeIn) {
        UnseenClock clock;
        clock.fadeIn = fadeIn;
        if (!spare_.empty()) {
            clock.texts = spare_.back();
            spare_.pop_back();
        } else {
            clock.texts = static_cast<uint32_t>(texts_.size());
            // A deque keeps references to its elements valid when it grows at the end, which Ended
            // needs if switching a copy off starts a text while it walks a list.
            texts_.emplace_back();
        }
        texts_[clock.texts].clear();
        clocks_.push_back(clock);
    }
    texts_[clocks_.back().texts].push_back({instance.PoolCopy(), serial_, c, {}});
    if (!clocked_) {
        Owner().GetRuntime()->GetService<UnseenTexts>().Add(*this);
        clocked_ = true;
    }
}

void FloatingTextManager::AdvanceUnseen(double dt) {
    // The tween pass's arithmetic to the bit (TweenService::AfterUpdate/AdvanceTop, PhaseOf), so each
    // copy goes off in the very frame its fade-out tween would have ended.
    using kv::tween_detail::kTimeSlack;
    using kv::tween_detail::RunEnded;
    // Fixed before the loop, so clocks added during the pass are not advanced in it.
    const size_t count = clocks_.size();
    size_t kept = 0;
    advancing_ = true;
    for (size_t k = 0; k < count; ++k) {
        UnseenClock& c = clocks_[k];
        bool ended = false;
        switch (c.phase) {
            case UnseenPhase::FadingIn:
                c.advanced = true;
                c.elapsed += dt;
                // Faded in: the wait and the rise are made now and count from the next frame.
                if (RunEnded(c.elapsed, c.fadeIn)) FadedIn(c);
                break;
            case UnseenPhase::Waiting: {
                // With a delay of 0.5 and frames of 0.2, waited goes 0.2, 0.4, and the third frame
                // passes the delay by 0.1, which already counts towards the rise. The slack lets a
                // frame that lands a hair short count as reached; the step is then held at 0.
                if (c.waited + dt + kTimeSlack < c.delay) {
                    c.waited += dt;
                    break;
                }
                const double step = std::max(0.0, c.waited + dt - c.delay);
                c.waited = c.delay;
                c.phase = UnseenPhase::Rising;
                c.elapsed += step;
                ended = RunEnded(c.elapsed, c.rise);
                break;
            }
            case UnseenPhase::Rising:
                c.elapsed += dt;
                ended = RunEnded(c.elapsed, c.rise);
                break;
        }
        if (!ended) {
            // Running clocks slide down over ended ones, which keeps them in start order.
            if (kept != k) clocks_[kept] = c;
            ++kept;
            continue;
        }
        // Switching a copy off may start a text: it joins a clock that counts from the next frame.
        const UnseenClock done = c;
        // Passed as a copy because clocks_ may grow during the call, which would leave the
        // reference c dangling.
        Ended(done);
    }
    advancing_ = false;
    // Clocks added during the pass move up behind the survivors. With three clocks, one ended and
    // one added, index 3 moves to 2 and the size becomes 3.
    for (size_t k = count; k < clocks_.size(); ++k) clocks_[kept++] = clocks_[k];
    clocks_.resize(kept);
}

void FloatingTextManager::FadedIn(UnseenClock& c) {
    c.phase = UnseenPhase::Waiting;
    // Time beyond the fade-in's end is dropped, not carried into the wait.
    c.waited = c.elapsed = 0;
    c.delay = kv::detail::SecondsOf(floatDelay);
    c.rise = kv::detail::SecondsOf(floatDuration);
    for (UnseenText& t : texts_[c.texts]) {
        FloatingCanvas* copy = _textPool ? _textPool->Copy(t.copy) : nullptr;
        // An overtaken text gets no end position, and needs none, since Ended writes the position
        // only for the newest.
        if (!copy || newest_[t.copy] != t.serial) continue;
        if (kv::UiText* label = copy->Label()) label->color = t.color;
        t.end = copy->Place().Position() + kv::Vec3{0, floatAmount, 0};
    }
}

void FloatingTextManager::Ended(const UnseenClock& c) {
    for (const UnseenText& t : texts_[c.texts]) {
        FloatingCanvas* copy = _textPool ? _textPool->Copy(t.copy) : nullptr;
        if (!copy || !copy->Label()) continue;  // its label gone, its fade would have ended unfinished
        const bool newest = newest_[t.copy] == t.serial;
        if (newest) copy->Label()->color = {t.color.r, t.color.g, t.color.b, 0};
        // Also done for an overtaken text: if a second text takes the copy 0.1 seconds after the
        // first, the first one's end switches it off while the second is still running.
        _textPool->SwitchOff(t.copy);
        if (newest) copy->Place().SetPosition(t.end);
    }
    // Freed only after the loop, so a text started by SwitchOff cannot be given the list being
    // walked.
    spare_.push_back(c.texts);
}

}  // namespace FloatingText
