/*
 * Adds a check at creation to the base presenter: an object without an ExperienceUser gets a
 * warning in the log, and the component carries on without throwing.
 */
#include "game/progression/player_ship_presenter.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "game/progression/experience_user.h"

namespace GameCore::Ship {

void PlayerShipPresenter::Describe(kv::Schema<PlayerShipPresenter>& s) { ShipPresenter::Describe(s); }

void PlayerShipPresenter::OnCreate() {
    if (!Owner().GetComponent<LevelSystem::ExperienceUser>()) {
        kv::Log::Warning(DebugName() + " needs an ExperienceUser on its object");
    }
}

}  // namespace GameCore::Ship
