#pragma once
// HealthBar: a fill bar that follows a ship's hit points.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/runtime.h"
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
    /// running is replaced); nothing without a maximum above 0. While nothing draws, no tween: the fill
    /// is kept as time only and writes what its tween would have, when it would have (UnseenFills).
    void UpdateHealthBar();

    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

private:
    kv::Routine FirstUpdate();

    kv::Ref<kv::UiImage> image;
    kv::Ref<Health> health;
    kv::Tween fill_;  // the running fill, if any
    uint64_t unseen_ = 0;  // the running fill started while nothing drew, if any (UnseenFills)
};

/// The fills of health bars started while nothing draws: each keeps its tween's time with the tween
/// pass's own sums, and writes where it stands when replaced and its end when due, as that tween would.
/// It runs just before the tween pass, so a fill started before that pass counts from this frame and a
/// later one from the next, as a tween made then would.
class UnseenFills : public kv::Subsystem {
public:
    static constexpr int FramePriority = -1;  // the tween service runs at 0

    explicit UnseenFills(kv::Runtime&) {}

    /// A fill of `bar` to `to` over `duration` seconds (as the tweens take them); its handle, never 0.
    uint64_t Start(kv::UiImage& bar, float to, double duration);
    /// Ends a fill that has not: where it stands is written if it has begun (a killed tween's last write).
    void Stop(uint64_t fill);
    size_t Running() const { return running_; }

    void AfterUpdate(double scaledDt, double unscaledDt) override;

private:
    struct Fill {
        kv::Ref<kv::UiImage> bar;
        double elapsed = 0, duration = 0;
        float from = 0, to = 0;
        uint32_t generation = 0;
        bool live = false, started = false;
    };
    void Free(uint32_t slot);

    std::vector<Fill> fills_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> order_;  // running fills' slots in start order (stopped ones until the next advance)
    size_t running_ = 0;
};

}  // namespace GameCore::Combat::UI
