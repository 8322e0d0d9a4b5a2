#pragma once
// HintSeeThrough: on a tutorial hint over the sea. The hints lie across the water ahead of the ship, just
// where the enemy they speak of sails; while an enemy ship is under one, the hint fades so the ship shows
// through it, and comes back once the ship has passed.

#include <vector>

#include "engine/core/component.h"
#include "engine/math/rgba.h"

namespace kv {
class UiGraphic;
}
class EnemyHealth;

namespace GameCore {

class HintSeeThrough : public kv::Component {
    KV_COMPONENT(HintSeeThrough)
public:
    static void Describe(kv::Schema<HintSeeThrough>& s);

    /// How much of the hint shows while a ship is under it (1: all of it).
    float seeThroughAlpha = 0.3f;
    /// Seconds to fade all the way out or back.
    float fadeSeconds = 0.25f;
    /// Interface units around the hint where a ship's middle counts as under it (its hull reaches out).
    float reach = 40;

    /// How much of the hint shows now, from seeThroughAlpha to 1.
    float Shown() const { return shown_; }

    void OnEnable() override;
    void OnUpdate() override;

private:
    bool ShipUnder() const;
    void Apply();

    std::vector<kv::UiGraphic*> graphics_;
    std::vector<kv::Rgba> authored_;
    mutable std::vector<EnemyHealth*> enemies_;
    float shown_ = 1;
};

}  // namespace GameCore
