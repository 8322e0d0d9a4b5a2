#pragma once
// CombatController: a ship's weapons, held as a field by the component that owns them. Finds the first
// living damageable within range, in the physics query's order, and hands every cannon the target point,
// the fire rate and the damage of the coming shots, rolling for a critical hit on the way.

#include <vector>

#include "engine/core/object.h"
#include "engine/core/placement.h"
#include "engine/core/schema.h"
#include "engine/math/layer_bits.h"
#include "game/combat/i_damageable.h"
#include "game/combat/ship_combat_data.h"

namespace GameCore::Combat {

class Cannon;

class CombatController {
public:
    static void Describe(kv::Schema<CombatController>& s);

    CombatController() = default;
    CombatController(const CombatController&) = default;
    CombatController& operator=(const CombatController&) = default;
    /// Its cannons forget that it gave them their orders.
    ~CombatController();

    /// True while the last check found nothing to attack.
    bool IsOutOfCombat() const { return isOutOfCombat; }
    void SetIsOutOfCombat(bool value) { isOutOfCombat = value; }
    /// Attacks allowed (enemies clear it when almost dead); OnUpdate attacks only while it is true.
    bool CanAttack() const { return canAttack; }
    void SetCanAttack(bool value) { canAttack = value; }
    ShipCombatData* CombatData() const { return combatData.Get(); }
    void SetCombatData(ShipCombatData* data) { combatData = data; }
    bool UseLayers() const { return useLayers; }
    /// The cannons that Attack drives, as authored.
    const std::vector<kv::Ref<Cannon>>& Cannons() const { return cannons; }
    kv::LayerBits LayerMask() const { return layerMask; }

    /// One targeting and attack check for the ship at `placement`. Throws std::logic_error when no
    /// combatData is set.
    void OnUpdate(kv::Placement& placement);
    /// The target search both sides share: the first shape, in the query's order, touching the ball of
    /// `range` around `center` (on LayerMask() when UseLayers(), all layers otherwise) whose object carries
    /// an IDamageable, skipping dead ones when `livingOnly`. Null when none qualifies.
    IDamageable* FirstDamageableInRange(kv::Vec3 center, float range, bool livingOnly) const;
    /// Primes every cannon against `damageable` at its present position, with a fresh critical roll.
    /// Throws std::logic_error when no combatData is set.
    void Attack(IDamageable& damageable);
    /// A cannon tells it that the order it gave was used by a shot or replaced by another's.
    void OrderSpent() { given.held = false; }

private:
    // The order Attack last gave every cannon, while all of them still hold it: a ship fighting a target
    // that stands still would give the very same one every frame, and a thousand ships' cannons lie far
    // apart in memory. A copy of a controller has given nothing.
    struct GivenOrder {
        GivenOrder() = default;
        GivenOrder(const GivenOrder&) {}
        GivenOrder& operator=(const GivenOrder&) {
            held = false;
            return *this;
        }
        bool held = false;
        kv::Vec3 point{};
        float fireRate = 0, damage = 0;
        // The cannons given orders, kept apart from `cannons` (which may be set anew): each is told to
        // forget this controller when it goes.
        std::vector<kv::Ref<Cannon>> to;
    };

    IDamageable* SeekDamageable(kv::Placement& placement);
    const ShipCombatData& Data() const;

    // A search and an attack read the flags, the layers, the order given and the numbers; the cannons only
    // when a new order is given.
    bool isOutOfCombat = false;
    bool canAttack = true;
    bool useLayers = false;
    kv::LayerBits layerMask;
    GivenOrder given;
    kv::Ref<ShipCombatData> combatData;
    std::vector<kv::Ref<Cannon>> cannons;
};

}  // namespace GameCore::Combat
