#pragma once
// Health: the hit points of a ship. Fractional damage rounds up to whole points, the ship is almost dead
// at 10% of its maximum or less, and dies once: Kill runs and onDeath is raised a single time, however
// many hits follow. The player's and the enemies' health derive from it.

#include "engine/core/component.h"
#include "engine/core/placement.h"
#include "engine/events/event.h"
#include "game/combat/damageable_data.h"
#include "game/combat/i_damageable.h"

namespace GameCore::Combat {

class Health : public kv::Component, public IDamageable {
    KV_COMPONENT(Health)
public:
    template <class S>
    static void Describe(S& s) {
        s.Field("damageableData", &Health::damageableData);
        s.Field("unsinkable", &Health::unsinkable);
    }

    kv::Placement& Placement() override { return Place(); }
    ::DamageableData* DamageableData() const override { return damageableData.Get(); }
    kv::Event<>& DamageTakenEvent() override { return onDamageTaken; }
    int CurrentHealth() const override { return currentHealth; }
    void SetCurrentHealth(int value) override { currentHealth = value; }
    /// Rounds `amount` up, lowers the hit points (no clamping; never when unsinkable), raises onDamageTaken and onHealthChanged,
    /// then tests almost-dead and death on the hit points as the handlers left them. Throws
    /// std::logic_error (after the two events) when no DamageableData is set.
    void TakeDamage(float amount) override;

    /// Takes hits (with their events) but never loses hit points: the benchmark's sea, whose picture
    /// must hold steady however long it runs.
    bool unsinkable = false;

protected:
    /// Fills the hit points to the maximum.
    void OnStart() override;

public:
    /// Runs once, at death, before onDeath. Does nothing here.
    virtual void Kill() {}

    /// Nothing (no event) at or above the maximum; otherwise adds `amount` clamped to 0..MaxHealth, then
    /// raises onHeal with `amount` as asked and onHealthChanged. Clears neither flag.
    void Heal(int amount);

    /// Set once at death and never cleared (IsDead reads the hit points instead).
    bool isDead() const { return isDead_; }
    /// Set once the hit points fall to 10% of the maximum or below; never cleared.
    bool isAlmostDead() const { return isAlmostDead_; }

    kv::Event<> onDamageTaken;
    kv::Event<> onDeath;
    kv::Event<> onHealthChanged;
    kv::Event<int> onHeal;

protected:
    void SetDamageableData(::DamageableData* data) { damageableData = data; }
    /// The data asset; throws std::logic_error naming the ship when there is none.
    const ::DamageableData& Data() const;

private:
    kv::Ref<::DamageableData> damageableData;
    int currentHealth = 0;
    bool isDead_ = false;
    bool isAlmostDead_ = false;
};

}  // namespace GameCore::Combat
