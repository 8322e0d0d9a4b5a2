#pragma once
// HealthBar: a fill bar that follows a ship's hit points.

#include "engine/core/component.h"
#include "engine/routines/routine.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_image.h"
#include "game/combat/health.h"

namespace GameCore::Combat::UI {

class HealthBar : public kv::Component {
    KV_COMPONENT(HealthBar)
public:
    static void Describe(kv::Schema<HealthBar>& s);

    /// Eases the fill to CurrentHealth / maxHealth over 0.25 s, from where the fill stands (a fill still
    /// running is replaced); nothing without a maximum above 0.
    void UpdateHealthBar();

    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

private:
    kv::Routine FirstUpdate();

    kv::Ref<kv::UiImage> image;
    kv::Ref<Health> health;
    kv::Tween fill_;  // the running fill, if any
};

}  // namespace GameCore::Combat::UI
