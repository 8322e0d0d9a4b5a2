/*
 * Writes the enemy count into a text once, at start, summed over the holders found.
 */
#include "game/game_flow/roster/start_menu_info.h"

#include "engine/core/runtime.h"
#include "game/game_flow/roster/enemy_holder.h"

namespace GameCore {

void StartMenuInfo::Describe(kv::Schema<StartMenuInfo>& s) {
    s.Field("enemiesText", &StartMenuInfo::enemiesText);
}

std::string StartMenuInfo::EnemiesLine(int count) {
    return std::to_string(count) + (count == 1 ? " enemy ship" : " enemy ships");
}

void StartMenuInfo::OnStart() {
    if (enemiesText) {
        int count = 0;
        // Watched is the size of the list filled in OnCreate, so the sum does not depend on
        // whether a holder's OnStart has set its EnemyCount yet.
        for (EnemyHolder* holder : kv::Runtime::Current().FindAll<EnemyHolder>()) count += static_cast<int>(holder->Watched());
        enemiesText->SetText(EnemiesLine(count));
    }
}

}  // namespace GameCore
