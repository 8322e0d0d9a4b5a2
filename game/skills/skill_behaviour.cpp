/*
 * Holds two checks for skill kinds: one for a missing user at run time, one for a repeatRate below
 * 1.
 */
#include "game/skills/skill_behaviour.h"

#include <stdexcept>

#include "engine/core/field_error.h"

SkillUser& SkillBehaviour::RequireUser() const {
    SkillUser* user = User();
    if (!user) {
        // An asset without a path is named by its type instead.
        throw std::logic_error("skill " + (Path().empty() ? std::string(Type().name) : Path()) +
                               " has no user: list it in the ship's SkillUser skills");
    }
    return *user;
}

void SkillBehaviour::ValidateRepeatRate() const {
    if (repeatRate < 1) throw kv::FieldError("repeatRate", "must be 1 or more, found " + std::to_string(repeatRate));
}
