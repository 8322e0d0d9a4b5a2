#include "game/feedback/health_bar.h"
#include "engine/core/placement.h"

#include "engine/render/render_system.h"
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
    fill_.Kill();
    fill_ = kv::Tweens::To([bar] { return bar->fillAmount; }, [bar](float f) { bar->fillAmount = f; }, fraction, 0.25f,
                           bar)
                .SetEndsOnly(!kv::RenderSystem::CurrentDraws());  // only seen
}

}  // namespace GameCore::Combat::UI
