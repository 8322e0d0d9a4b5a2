/*
 * Turns each shot event into a floating number above the point of impact. OnShot picks the side,
 * lifts the text clear of recent neighbours, and spawns it with a cached label and a colour. Two
 * fixed-size rings carry state between shots: the labels already formatted, and the places where
 * recent texts were put.
 */
#include "game/feedback/damage_floating_text.h"
#include "engine/core/placement.h"

#include <cmath>
#include <cstring>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/math/format.h"

void DamageFloatingText::Describe(kv::Schema<DamageFloatingText>& s) {
    s.Field("onShotEvent", &DamageFloatingText::onShotEvent);
    s.Field("defaultColor", &DamageFloatingText::defaultColor);
    s.Field("critColor", &DamageFloatingText::critColor);
    s.Field("playerCombatData", &DamageFloatingText::playerCombatData);
    s.Field("height", &DamageFloatingText::height);
    s.Field("stagger", &DamageFloatingText::stagger);
    s.Field("lineHeight", &DamageFloatingText::lineHeight);
}

void DamageFloatingText::OnCreate() { _floatingTextManager = Owner().GetComponent<FloatingText::FloatingTextManager>(); }

void DamageFloatingText::OnEnable() {
    if (onShotEvent) onShotEvent->AddListener(this, &DamageFloatingText::OnShot);
}

void DamageFloatingText::OnDisable() {
    if (onShotEvent) onShotEvent->RemoveListener(this, &DamageFloatingText::OnShot);
}

kv::Rgba DamageFloatingText::ColorFor(const OnShotEventArg& arg) const {
    // Strictly greater: with a combat damage of 10, a hit of 13 is strong and one of 10 is not.
    // Without playerCombatData nothing counts as strong.
    const bool strong = playerCombatData && arg.damage() > playerCombatData->Damage();
    return !arg.isPlayer && strong ? critColor : defaultColor;
}

void DamageFloatingText::OnShot(OnShotEventArg arg) {
    if (!_floatingTextManager) return;
    // Successive shots alternate sides, so two quick hits on one spot do not start on top of each
    // other.
    flip_ = !flip_;
    kv::Vec3 at = arg.shootpos() + kv::Vec3{flip_ ? -stagger : stagger, height, 0};
    if (lineHeight > 0) at = Stacked(at);
    _floatingTextManager->SpawnText(Label(arg.damage()), at, ColorFor(arg));
}

const std::string& DamageFloatingText::Label(float damage) {
    uint32_t bits;
    // Labels are matched by the float's exact bits, so a repeated damage value is not formatted
    // again.
    std::memcpy(&bits, &damage, sizeof bits);
    for (const Written& w : written_) {
        // The made flag keeps an unused slot from matching a damage of 0, whose bits are all zero.
        if (w.made && w.bits == bits) return w.text;
    }
    Written& w = written_[nextWritten_];
    // The oldest label is replaced first, so a returned reference holds its text only until its
    // slot comes round again; OnShot uses it at once.
    nextWritten_ = (nextWritten_ + 1) % written_.size();
    w = {bits, true, kv::FormatFixed(damage, 1)};
    return w.text;
}

kv::Vec3 DamageFloatingText::Stacked(kv::Vec3 at) {
    constexpr double kRecentSeconds = 0.9;  // about a text's life: fade in, wait, float away
    constexpr float kWidthInLines = 2.5f;   // a number such as "13.0" is about this wide
    const double now = kv::Time::GameTime();
    // Only the height moves, so which remembered texts are recent and near across is known at once.
    float heights[std::tuple_size_v<decltype(shown_)>];
    size_t near = 0;
    for (const Shown& s : shown_) {
        if (now - s.time > kRecentSeconds) continue;
        if (std::fabs(s.at.x - at.x) < kWidthInLines * lineHeight && std::fabs(s.at.z - at.z) < lineHeight) {
            heights[near++] = s.at.y;
        }
    }
    // Each pass lifts the text over one neighbour at most; as many passes as remembered texts settle it.
    for (size_t pass = 0; pass < shown_.size() && near > 0; ++pass) {
        bool lifted = false;
        for (size_t i = 0; i < near; ++i) {
            if (std::fabs(heights[i] - at.y) < lineHeight) {
                // Each lift moves strictly upwards, possibly into a neighbour already checked,
                // hence the repeated passes. With a line height of 1, neighbours at 6 and 5 and a
                // text at 4.9, the first pass lifts it to 6 and the second to 7.
                at.y = heights[i] + lineHeight;
                lifted = true;
            }
        }
        if (!lifted) break;
    }
    // The lifted position is remembered, not the requested one, so the next text stacks above
    // where this one really stands.
    shown_[nextShown_] = {at, now};
    nextShown_ = (nextShown_ + 1) % shown_.size();
    return at;
}
