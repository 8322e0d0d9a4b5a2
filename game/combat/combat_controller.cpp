#include "game/combat/combat_controller.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/scene_object.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/math/same_bits.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/combat/cannon.h"
#include "game/combat/i_damageable.h"
#include "game/combat/ship_combat_data.h"

namespace GameCore::Combat {

void CombatController::Describe(kv::Schema<CombatController>& s) {
    s.Field("cannons", &CombatController::cannons);
    s.Field("combatData", &CombatController::combatData);
    s.Field("useLayers", &CombatController::useLayers);
    s.Field("layerMask", &CombatController::layerMask);
}

const ShipCombatData& CombatController::Data() const {
    const ShipCombatData* data = combatData.Get();
    if (!data) throw std::logic_error("combat controller has no combatData");
    return *data;
}

void CombatController::OnUpdate(kv::Placement& placement) {
    IDamageable* target = SeekDamageable(placement);
    // A living target in range while canAttack is false still counts as out of combat.
    if (target && canAttack) Attack(*target);
    else isOutOfCombat = true;
}

IDamageable* CombatController::SeekDamageable(kv::Placement& placement) {
    return FirstDamageableInRange(placement.Position(), Data().Range(), true);
}

IDamageable* CombatController::FirstDamageableInRange(kv::Vec3 center, float range, bool livingOnly) const {
    const kv::LayerBits mask = useLayers ? layerMask : kv::LayerBits::All();
    IDamageable* found = nullptr;
    // Looking changes nothing, so the search may stop testing shapes at the first one taken.
    kv::Physics::FirstOverlap(center, range, mask, [&](kv::Collider& shape) {
        IDamageable* d = shape.Owner().GetComponent<IDamageable>();
        if (d && !(livingOnly && d->IsDead())) found = d;
        return found != nullptr;
    });
    return found;
}

void CombatController::Attack(IDamageable& damageable) {
    const ShipCombatData& data = Data();
    isOutOfCombat = false;
    float damage = data.Damage();
    if (kv::Random::Range(0.0f, 100.0f) < data.CritChance()) {
        // Halves go to the even neighbour: 4.5 gives 4, 7.5 gives 8.
        damage = static_cast<float>(kv::Mathf::RoundToInt(damage * data.CritMultiplier()));
    }
    const kv::Vec3 point = damageable.Placement().Position();
    const float fireRate = data.FireRate();
    if (given.held && kv::SameBits(given.point, point) && kv::SameBits(given.fireRate, fireRate) &&
        kv::SameBits(given.damage, damage)) {
        return;  // every cannon holds this very order already
    }
    for (const kv::Ref<Cannon>& ref : cannons) {
        // A cannon destroyed with part of its ship drops out instead of stopping the others.
        if (Cannon* cannon = ref.Get()) cannon->StartShooting(point, fireRate, damage, this);
    }
    // Kept once a list: the last ones kept are this list unless it was set anew since.
    const bool kept = given.to.size() >= cannons.size() &&
                      std::equal(cannons.begin(), cannons.end(), given.to.end() - static_cast<std::ptrdiff_t>(cannons.size()),
                                 [](const kv::Ref<Cannon>& a, const kv::Ref<Cannon>& b) { return a.Raw() == b.Raw(); });
    if (!kept) given.to.insert(given.to.end(), cannons.begin(), cannons.end());
    given.point = point;
    given.fireRate = fireRate;
    given.damage = damage;
    given.held = true;
}

CombatController::~CombatController() {
    for (const kv::Ref<Cannon>& ref : given.to) {
        if (Cannon* cannon = ref.Get()) cannon->ForgetOrdersFrom(*this);
    }
}

}  // namespace GameCore::Combat
