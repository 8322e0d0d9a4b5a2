/*
 * Applies damage and healing to the hit points and reports both through events. OnStart has to run
 * before the first hit, since it fills the points from the data asset.
 */
#include "game/combat/health.h"

#include <cstdint>
#include <stdexcept>

#include "engine/math/mathf.h"

namespace GameCore::Combat {

const ::DamageableData& Health::Data() const {
    const ::DamageableData* data = damageableData.Get();
    if (!data) throw std::logic_error(DebugName() + " has no damageableData");
    return *data;
}

void Health::OnStart() { currentHealth = Data().MaxHealth(); }

void Health::TakeDamage(float amount) {
    if (!unsinkable) currentHealth -= kv::Mathf::CeilToInt(amount);
    onDamageTaken.Raise();
    onHealthChanged.Raise();

    // The handlers above may have changed the hit points; the flags follow what they left.
    const int now = currentHealth;
    // The casts keep the fraction: 7 of 50 is 0.14 and does not count, where integer division
    // would give 0.
    if (static_cast<float>(now) / static_cast<float>(Data().MaxHealth()) <= 0.1f) isAlmostDead_ = true;
    if (now <= 0 && !isDead_) {
        // Set before Kill and onDeath, so a further hit dealt from inside them cannot start a
        // second death.
        isDead_ = true;
        Kill();
        onDeath.Raise();
    }
}

void Health::Heal(int amount) {
    if (currentHealth >= Data().MaxHealth()) return;
    // The 64-bit sum keeps a huge amount from overflowing before the clamp.
    const int64_t healed = static_cast<int64_t>(currentHealth) + amount;
    const int64_t max = MaxHealth();
    currentHealth = static_cast<int>(healed < 0 ? 0 : (healed > max ? max : healed));
    onHeal.Raise(amount);
    onHealthChanged.Raise();
}

}  // namespace GameCore::Combat
