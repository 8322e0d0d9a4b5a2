#pragma once
// EnemyIndicatorController: a marker at the screen edge for every enemy outside the view. The enemies are
// those of the scene at creation; a sunk enemy's marker goes with it. Markers never overlap each other or
// the interface: those that would touch merge into one, at their mean place, with their count on it, and
// a marker that would sit on an element to keep clear (the skill button, the coins, a shown hint) slides
// along its edge past it.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_error.h"
#include "engine/math/vec2.h"
#include "engine/render/camera.h"
#include "engine/math/screen_rect.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/ai/enemy_health.h"

class EnemyIndicatorController : public kv::Component {
    KV_COMPONENT(EnemyIndicatorController)
public:
    static void Describe(kv::Schema<EnemyIndicatorController>& s) {
        s.Field("indicatorTemplate", &EnemyIndicatorController::indicatorTemplate);
        s.Field("topMargin", &EnemyIndicatorController::topMargin);
        s.Field("keepClear", &EnemyIndicatorController::keepClear);
    }

    /// Pixels kept between an off-screen marker and the screen edge it is pushed against.
    static constexpr float kMargin = 50;
    /// Interface units left between a marker and an element it keeps clear of.
    static constexpr float kClearance = 8;
    /// Where the marker of an enemy seen at screen point `p` goes: `p` itself (on screen, bounds
    /// included) or held `kMargin` in from every edge (`top` pixels from the top one, if more), so that a
    /// marker pushed against one edge never hangs off another.
    static kv::Vec2 MarkerPosition(kv::Vec2 p, kv::Vec2 screen, bool& onScreen, float top = kMargin);

    /// One marker to show: where it goes (screen pixels) and how many enemies it stands for.
    struct Placed {
        kv::Vec2 at;
        int count = 1;
        size_t leader = 0;  // the first enemy it stands for, whose marker shows it
    };
    /// Merges markers closer than `apart` pixels (centre to centre) into one at their mean place, until
    /// none are; the result keeps the order of the leaders. `markers` is read and rewritten in place.
    static void Merge(std::vector<Placed>& markers, float apart);
    /// Moves `at`, a marker of half size `half` held against an edge of `screen`, along that edge until
    /// it clears `r`, or, with no room along it, in from the edge past `r`; `lo` and `hi` bound the move.
    static kv::Vec2 SlidePast(kv::Vec2 at, const kv::ScreenRect& r, float half, kv::Vec2 screen, kv::Vec2 lo, kv::Vec2 hi);

    /// Refuses a missing marker template at load.
    void Validate() const {
        if (!indicatorTemplate) throw kv::FieldError("indicatorTemplate", "is missing: there is no marker to copy");
    }
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    size_t TrackedCount() const { return enemies.size(); }
    kv::UiRect* Marker(size_t i) const { return i < indicators.size() ? indicators[i].Get() : nullptr; }
    /// The count a marker shows (1 when it stands for its own enemy alone, 0 when hidden).
    int MarkerCount(size_t i) const;

private:
    kv::Ref<kv::UiRect> indicatorTemplate;
    /// Interface units kept free at the top for the bar and the coins; markers stay below them.
    float topMargin = kMargin;
    std::vector<kv::Ref<EnemyHealth>> enemies;
    /// Interface elements markers keep off (when shown); tutorial hints shown by a TimedHide are kept
    /// clear of too.
    std::vector<kv::Ref<kv::UiRect>> keepClear;
    std::vector<kv::Ref<kv::UiRect>> indicators;
    std::vector<kv::Ref<kv::SceneObject>> countBadges;  // each marker's "Count" child, if it has one
    std::vector<kv::Ref<kv::UiText>> countTexts;        // and the number on it
    std::vector<int> counts;
    std::vector<Placed> placed;  // kept between frames so that a frame allocates nothing
    std::vector<kv::ScreenRect> clear;
    kv::Ref<kv::Camera> mainCamera;
};
