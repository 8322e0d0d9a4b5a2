#include "game/combat/health.h"

#include <algorithm>
#include <cstdint>
#include <limits>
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
    if (!unsinkable) {
        // Hit points hold at the int's ends: a huge hit on a ship already far below 0 never wraps round.
        const int64_t left = static_cast<int64_t>(currentHealth) - kv::Mathf::CeilToInt(amount);
        currentHealth = static_cast<int>(std::clamp<int64_t>(left, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    onDamageTaken.Raise();
    onHealthChanged.Raise();

    // The handlers above may have changed the hit points; the flags follow what they left.
    const int now = currentHealth;
    if (static_cast<float>(now) / static_cast<float>(Data().MaxHealth()) <= 0.1f) isAlmostDead_ = true;
    if (now <= 0 && !isDead_) {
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
