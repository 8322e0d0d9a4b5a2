#include "game/skills/skill_behaviour.h"

#include <stdexcept>

SkillUser& SkillBehaviour::RequireUser() const {
    SkillUser* user = User();
    if (!user) {
        throw std::logic_error("skill " + (Path().empty() ? std::string(Type().name) : Path()) +
                               " has no user: list it in the ship's SkillUser skills");
    }
    return *user;
}
