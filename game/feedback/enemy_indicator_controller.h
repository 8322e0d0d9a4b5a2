#pragma once
// EnemyIndicatorController: a marker at the screen edge for every enemy outside the view. The enemies are
// those of the scene at creation; a sunk enemy's marker goes with it.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_error.h"
#include "engine/math/vec2.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_rect.h"
#include "game/ai/enemy_health.h"

class EnemyIndicatorController : public kv::Component {
    KV_COMPONENT(EnemyIndicatorController)
public:
    static void Describe(kv::Schema<EnemyIndicatorController>& s) {
        s.Field("indicatorTemplate", &EnemyIndicatorController::indicatorTemplate);
        s.Field("topMargin", &EnemyIndicatorController::topMargin);
    }

    /// Pixels kept between an off-screen marker and the screen edge it is pushed against.
    static constexpr float kMargin = 50;
    /// Where the marker of an enemy seen at screen point `p` goes: `p` itself (on screen, bounds
    /// included) or held `kMargin` in from every edge (`top` pixels from the top one, if more), so that a
    /// marker pushed against one edge never hangs off another.
    static kv::Vec2 MarkerPosition(kv::Vec2 p, kv::Vec2 screen, bool& onScreen, float top = kMargin);

    /// Refuses a missing marker template at load.
    void Validate() const {
        if (!indicatorTemplate) throw kv::FieldError("indicatorTemplate", "is missing: there is no marker to copy");
    }
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    size_t TrackedCount() const { return enemies.size(); }
    kv::UiRect* Marker(size_t i) const { return i < indicators.size() ? indicators[i].Get() : nullptr; }

private:
    kv::Ref<kv::UiRect> indicatorTemplate;
    /// Interface units kept free at the top for the bar and the coins; markers stay below them.
    float topMargin = kMargin;
    std::vector<kv::Ref<EnemyHealth>> enemies;
    std::vector<kv::Ref<kv::UiRect>> indicators;
    kv::Ref<kv::Camera> mainCamera;
};
