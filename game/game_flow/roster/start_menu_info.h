#pragma once
// StartMenuInfo: tells a player on the start menu how many enemy ships the level holds (its number and
// name are the menu's LevelIndicator).

#include <string>

#include "engine/core/component.h"
#include "engine/ui/ui_text.h"

namespace GameCore {

class StartMenuInfo : public kv::Component {
    KV_COMPONENT(StartMenuInfo)
public:
    static void Describe(kv::Schema<StartMenuInfo>& s);

    kv::Ref<kv::UiText> enemiesText;

    /// "1 enemy ship", "4 enemy ships".
    static std::string EnemiesLine(int count);

    void OnStart() override;
};

}  // namespace GameCore
