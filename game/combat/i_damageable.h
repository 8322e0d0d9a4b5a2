#pragma once
// IDamageable: how weapons and target seekers see a ship.

#include <stdexcept>

#include "engine/core/placement.h"
#include "engine/events/event.h"
#include "game/combat/damageable_data.h"

class IDamageable {
public:
    virtual ~IDamageable() = default;

    /// The damageable's own placement; seekers aim at its world position.
    virtual kv::Placement& Placement() = 0;
    /// The asset that gives the maximum; null until one is set.
    virtual ::DamageableData* DamageableData() const = 0;

    /// Raised on every hit. Subscribe and unsubscribe through it, as with any event.
    virtual kv::Event<>& DamageTakenEvent() = 0;
    template <class Obj, class C>
    void SubscribeDamageTaken(Obj* obj, void (C::*method)()) { DamageTakenEvent().Subscribe(obj, method); }
    template <class Obj, class C>
    void UnsubscribeDamageTaken(Obj* obj, void (C::*method)()) { DamageTakenEvent().Unsubscribe(obj, method); }

    /// Hit points; may go below 0.
    virtual int CurrentHealth() const = 0;
    virtual void SetCurrentHealth(int value) = 0;

    /// Throws std::logic_error when no DamageableData is set.
    virtual int MaxHealth() const {
        const ::DamageableData* data = DamageableData();
        if (!data) throw std::logic_error("damageable has no DamageableData");
        return data->MaxHealth();
    }
    /// Hit points at 0 or below (not the flag that death sets once; see Health::isDead).
    virtual bool IsDead() const { return CurrentHealth() <= 0; }

    virtual void TakeDamage(float amount) = 0;
};
