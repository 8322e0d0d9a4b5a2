#include "game/feedback/health_bar.h"

#include <algorithm>
#include "engine/core/placement.h"

#include "engine/render/render_system.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_internal.h"
#include "engine/tween/tween_service.h"

namespace GameCore::Combat::UI {

void HealthBar::Describe(kv::Schema<HealthBar>& s) {
    s.Field("image", &HealthBar::image);
    s.Field("health", &HealthBar::health);
}

void HealthBar::OnEnable() {
    if (health) health->onHealthChanged.Subscribe(this, &HealthBar::UpdateHealthBar);
}

void HealthBar::OnDisable() {
    if (health) health->onHealthChanged.Unsubscribe(this, &HealthBar::UpdateHealthBar);
}

void HealthBar::OnStart() { StartRoutine(FirstUpdate()); }

kv::Routine HealthBar::FirstUpdate() {
    // By the end of the first frame the health has filled itself at its own start.
    co_await kv::WaitEndOfFrame{};
    UpdateHealthBar();
}

void HealthBar::UpdateHealthBar() {
    if (!image || !health || !health->DamageableData()) return;
    const float maxHealth = static_cast<float>(health->DamageableData()->MaxHealth());
    // A maximum of 0 has no fraction: keep the bar rather than fill it with NaN.
    if (!(maxHealth > 0)) return;
    kv::UiImage* bar = image.Get();
    const float fraction = static_cast<float>(health->CurrentHealth()) / maxHealth;
    // One fill at a time: a barrage of hits would otherwise stack a fill per hit, each overwriting the
    // others every frame. The running one stops where it stands and the new one eases on from there.
    constexpr float kSeconds = 0.25f;
    fill_.Kill();
    kv::Runtime& runtime = *Owner().GetRuntime();
    if (unseen_) {
        runtime.GetService<UnseenFills>().Stop(unseen_);
        unseen_ = 0;
    }
    if (!kv::RenderSystem::CurrentDraws()) {
        // Only seen: no tween while nothing draws.
        unseen_ = runtime.GetService<UnseenFills>().Start(*bar, fraction, kv::detail::SecondsOf(kSeconds));
        return;
    }
    fill_ = kv::Tweens::To([bar] { return bar->fillAmount; }, [bar](float f) { bar->fillAmount = f; }, fraction,
                           kSeconds, bar);
}

uint64_t UnseenFills::Start(kv::UiImage& bar, float to, double duration) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(fills_.size());
        fills_.emplace_back();
    }
    Fill& f = fills_[slot];
    f.bar.Reset(&bar);
    f.elapsed = 0;
    f.duration = duration;
    f.to = to;
    f.live = true;
    f.started = false;
    ++f.generation;
    ++running_;
    order_.push_back(slot);
    return (uint64_t(f.generation) << 32) | (slot + 1);
}

void UnseenFills::Stop(uint64_t fill) {
    const auto slot = static_cast<uint32_t>(fill & 0xffffffffu) - 1;
    if (slot >= fills_.size()) return;
    Fill& f = fills_[slot];
    if (!f.live || f.generation != static_cast<uint32_t>(fill >> 32)) return;
    if (f.started) {
        // Where the fill's tween stood: its eased share of the way at the time it has counted.
        if (kv::UiImage* bar = f.bar.Get()) {
            const double q = std::max(0.0, f.elapsed) / f.duration;
            bar->fillAmount = kv::tween_detail::Mix(f.from, f.to, kv::Evaluate(kv::Ease::OutQuad, static_cast<float>(q)), 0);
        }
    }
    // Its slot is reused once the next advance has taken its entry out of the running order.
    f.live = false;
    f.bar.Reset();
    --running_;
}

void UnseenFills::AfterUpdate(double dt, double) {
    // The tween pass's arithmetic to the bit (TweenService::AdvanceTop, PhaseOf).
    if (!(dt > 0) || order_.empty()) return;
    size_t kept = 0;
    for (const uint32_t slot : order_) {
        Fill& f = fills_[slot];
        if (!f.live) {  // stopped: its slot may serve again
            free_.push_back(slot);
            continue;
        }
        kv::UiImage* bar = f.bar.Get();
        bool done = !bar;  // its bar gone, its tween would have ended without a write
        if (bar) {
            if (!f.started) {
                f.started = true;
                f.from = bar->fillAmount;  // the start a tween reads at its first advance
            }
            f.elapsed += dt;
            if (kv::tween_detail::RunEnded(f.elapsed, f.duration)) {
                bar->fillAmount = f.to;
                done = true;
            }
        }
        if (done) {
            Free(slot);
        } else {
            order_[kept++] = slot;
        }
    }
    order_.resize(kept);
}

void UnseenFills::Free(uint32_t slot) {
    Fill& f = fills_[slot];
    f.live = false;
    f.bar.Reset();
    free_.push_back(slot);
    --running_;
}

}  // namespace GameCore::Combat::UI
