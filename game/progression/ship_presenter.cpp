/*
 * Turns the integer score of the authored statistics into a float, and throws when none are set.
 */
#include "game/progression/ship_presenter.h"

#include <stdexcept>

namespace GameCore::Ship {

float ShipPresenter::ShipScore() const {
    const LevelSystem::StatOwnerShip* owner = stats.Get();
    if (!owner) throw std::logic_error(DebugName() + " has no stats");
    return static_cast<float>(owner->GetScore());
}

}  // namespace GameCore::Ship
