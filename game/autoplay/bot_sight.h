#pragma once
// What the bot looks at in one frame, found in one walk over the objects (the bot's own header: only
// bot.cpp and casual_player.cpp read it).

#include <vector>

#include "engine/core/runtime.h"
#include "engine/ui/joystick.h"
#include "game/ai/enemy_health.h"
#include "game/combat/rewards/box_collectible.h"
#include "game/combat/player_combat_controller.h"
#include "game/feedback/enemy_indicator_controller.h"
#include "game/game_flow/menu_panel_manager.h"
#include "game/level_system/level_loader.h"
#include "game/player/player_movement.h"
#include "game/progression/ui_upgradable.h"
#include "game/skills/skill_button_controller.h"
#include "game/skills/skill_collectible.h"

namespace GameCore::Autoplay {

// Each list as FindAll (or, by its first entry, FindFirst) would give it, from a single walk: a dozen walks
// a frame were most of the bot's time. Valid only inside BeforeFrame: the frame that follows may destroy any
// of it, so calls from event handlers look afresh.
struct BotSight {
    std::vector<QuenlowGames::LevelSystem::LevelLoader*> loaders;
    std::vector<MenuPanelManager*> menus;
    std::vector<UIUpgradable*> cards;
    std::vector<EnemyHealth*> enemies;
    std::vector<BoxCollectible*> boxes;
    std::vector<SkillCollectible*> pickups;
    std::vector<SkillButtonController*> skillButtons;
    std::vector<Movement::PlayerMovement*> ships;
    std::vector<kv::Joystick*> sticks;
    std::vector<Combat::PlayerCombatController*> guns;
    std::vector<EnemyIndicatorController*> markers;

    void Look(const kv::Runtime& r) {
        r.FindAllOf(loaders, menus, cards, enemies, boxes, pickups, skillButtons, ships, sticks, guns, markers);
    }
    template <class T>
    static T* First(const std::vector<T*>& list) {
        return list.empty() ? nullptr : list.front();
    }
};

}  // namespace GameCore::Autoplay
