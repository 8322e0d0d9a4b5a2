#include "game/game_flow/roster/enemies_left_label.h"

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "game/game_flow/roster/enemy_holder.h"

namespace GameCore {

std::string EnemiesLeftLabel::Line(int left) {
    return std::to_string(left) + (left == 1 ? " enemy left" : " enemies left");
}

void EnemiesLeftLabel::OnCreate() { text_ = Owner().GetComponent<kv::UiText>(); }

void EnemiesLeftLabel::OnUpdate() {
    if (!text_) return;
    int left = 0;
    // Updates follow the start pass, so every holder has counted its enemies by now.
    kv::Runtime::Current().FindAllOf(holders_);  // kept between frames until the objects change
    for (EnemyHolder* holder : holders_) left += holder->EnemyCount();
    if (left < 0) left = 0;
    if (left == shown_) return;
    shown_ = left;
    text_->SetText(Line(left));
}

}  // namespace GameCore
