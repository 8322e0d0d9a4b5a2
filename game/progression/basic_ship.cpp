/*
 * Binds the ship's three statistics to the field names its data asset uses.
 */
#include "game/progression/basic_ship.h"

namespace GameCore::LevelSystem {

void BasicShip::Describe(kv::Schema<BasicShip>& s) {
    s.Field("health", &BasicShip::health);
    s.Field("damage", &BasicShip::damage);
    s.Field("speed", &BasicShip::speed);
}

}  // namespace GameCore::LevelSystem
