#pragma once
// DamageFloatingText: the damage of every cannon-ball hit, floated above the point of impact. Hits on
// enemies stronger than the player's base damage show in the critical colour.

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/math/rgba.h"
#include "game/combat/ship_combat_data.h"
#include "game/libraries/events/game_event_shot_arg.h"
#include "game/libraries/floating_text/floating_text_manager.h"

class DamageFloatingText : public kv::Component {
    KV_COMPONENT(DamageFloatingText)
public:
    static void Describe(kv::Schema<DamageFloatingText>& s);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    /// The colour a hit is shown in: critColor only for enemy hits above the base damage.
    kv::Rgba ColorFor(const OnShotEventArg& arg) const;

private:
    void OnShot(OnShotEventArg arg);
    kv::Vec3 Stacked(kv::Vec3 at);
    /// The damage in "F1" form; a fight deals a few amounts over and over, so the last few are kept.
    const std::string& Label(float damage);

    struct Written {
        uint32_t bits = 0;
        bool made = false;
        std::string text;
    };
    std::array<Written, 8> written_{};
    size_t nextWritten_ = 0;

    struct Shown {
        kv::Vec3 at;
        double time = -1e9;
    };
    std::array<Shown, 8> shown_{};
    size_t nextShown_ = 0;

    kv::Ref<GameEventShotArg> onShotEvent;
    kv::Rgba defaultColor = kv::Rgba::White();
    kv::Rgba critColor = kv::Rgba::White();
    kv::Ref<ShipCombatData> playerCombatData;
    float height = 0;
    /// World units by which texts are pushed along x, alternately one way and the other, so the numbers of
    /// a broadside landing together stay apart; 0 shows each exactly above its hit.
    float stagger = 0;
    /// World units a text is lifted over one shown less than a second ago at about the same spot (within
    /// 2.5 of these units across), so the numbers of a broadside and the next stack instead of
    /// overprinting; 0 leaves every text at its hit.
    float lineHeight = 0;
    kv::Ref<FloatingText::FloatingTextManager> _floatingTextManager;
    bool flip_ = false;
};
