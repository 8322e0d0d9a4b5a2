/*
 * Spawns a copy of the mine template at the user's position on the horizontal plane and lets it
 * grow from nothing to full size.
 */
#include "game/skills/mine_behaviour.h"

#include <stdexcept>

#include "engine/core/field_error.h"
#include "engine/core/runtime.h"
#include "engine/tween/tween_service.h"
#include "game/skills/mine.h"

void MineBehaviour::Describe(kv::Schema<MineBehaviour>& s) {
    SkillBehaviour::Describe(s);
    s.Field("mine", &MineBehaviour::mine);
    s.Field("placingY", &MineBehaviour::placingY);
}

void MineBehaviour::UseSkill() {
    SkillUser& owner = RequireUser();
    if (!mine) throw std::logic_error("skill " + Path() + ": no mine template");
    Mine& copy = kv::Spawn(*mine, nullptr, true);  // the template's own rotation, no parent
    kv::Placement& p = copy.Place();
    p.SetLocalScale(kv::Vec3::Zero());
    kv::Tweens::Scale(p, 1.0f, 0.5f).SetLink(copy.Owner());
    const kv::Vec3 ship = owner.Place().Position();
    // Only x and z follow the ship; the height is the configured one. With the ship at (12, 3, -5)
    // and placingY 0.5 the mine lies at (12, 0.5, -5).
    p.SetPosition({ship.x, placingY, ship.z});
}

void MineBehaviour::Validate() const {
    ValidateRepeatRate();
    if (!mine) throw kv::FieldError("mine", "is missing: no mine to drop");
}
